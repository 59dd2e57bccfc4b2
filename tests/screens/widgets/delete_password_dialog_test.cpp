/*
 * Checks the dialog that asks for a password before something is deleted, in two forms: one that
 * only its buttons close and that runs the delete itself, and one that any close cancels and that
 * only reports consent. The fixture stores a hashed password and installs a recorder for shell
 * messages, where the wrong-password text arrives. The result comes through closedWith, true for
 * consent. Focus delays run on fake timers, while the password check and the delete are awaited in
 * real time.
 */
#include "screens/widgets/delete_password_dialog.h"

#include "fake_timers.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "recording_shell_events.h"

#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

namespace {

class DeletePasswordDialogTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        // The space inside the password matters: the tests enter it without the space, or cut off
        // after it, and both must be refused, so the entry is not trimmed or tidied.
        Settings::instance().setHashed(SettingsKeys::deleteDataPassword, "4 2");
        ShellEvents::install(&m_shell);
        m_host.show();
    }
    void TearDown() override {
        ShellEvents::uninstall(&m_shell);
        PosTest::TearDown();
    }
    // ASSERT_TRUE returns only from this helper. After a timeout the failure is recorded, but the
    // calling test runs on.
    template <typename Done> static void waitFor(Done done) { ASSERT_TRUE(QTest::qWaitFor(done, 10000)); }
    static QPushButton* button(QWidget* dialog, const char* name) {
        return dialog->findChild<QPushButton*>(name);
    }

    // The timers are built on the clock, so the clock has to be declared before them.
    FakeClock m_clock{DateTime::fromLocal(2026, 1, 1)};
    FakeTimers m_timers{m_clock};
    RecordingShellEvents m_shell;
    QWidget m_host;
};

} // namespace

// The order screens' dialog: only its buttons close it; the field takes the
// focus 100 ms after opening and again after a failed delete.
TEST_F(DeletePasswordDialogTest, OnlyItsButtonsCloseTheOrderScreensDialog) {
    int deletes = 0;
    bool answer = false;
    // The dialog deletes itself, so a QPointer is used, which turns null when that happens. The
    // delete action reads answer by reference, which lets the test change the outcome between two
    // attempts.
    QPointer<DeletePasswordDialog> dialog =
        DeletePasswordDialog::ask(&m_host, {}, [&]() -> QCoro::Task<bool> {
            ++deletes;
            co_return answer;
        });
    QSignalSpy closed(dialog.data(), &DeletePasswordDialog::closedWith);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.data()));
    EXPECT_EQ(dialog->windowTitle(), "Enter Password");
    EXPECT_EQ(dialog->field()->echoMode(), QLineEdit::Password);
    // The field may have the focus from being shown, so it is taken away first; otherwise the
    // check at 100 ms would prove nothing.
    dialog->field()->clearFocus();
    m_timers.advance(99);
    EXPECT_NE(dialog->focusWidget(), dialog->field());
    m_timers.advance(1);
    EXPECT_EQ(dialog->focusWidget(), dialog->field());

    QTest::keyClick(dialog, Qt::Key_Escape);
    dialog->close();
    // Lets pending events run, so that a close or deletion merely put off by Escape or close()
    // would show in the checks below.
    FakeTimers::settle();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());

    QTest::keyClicks(dialog->field(), "4 ");
    button(dialog, "Confirm")->click();
    waitFor([&] { return !m_shell.messages().empty(); });
    EXPECT_EQ(m_shell.messages().back().text, "Incorrect password.");
    EXPECT_EQ(deletes, 0);
    EXPECT_EQ(dialog->field()->text(), "4 ");

    // The refused text was left in the field, so this one key completes it to the right password.
    QTest::keyClicks(dialog->field(), "2");
    button(dialog, "Confirm")->click();
    // The count rises when the action starts, before its false result is back in the dialog;
    // settle() gives the dialog time to return to the entry.
    waitFor([&] { return deletes == 1; });
    FakeTimers::settle();
    EXPECT_FALSE(dialog->state().isDeleting());
    EXPECT_TRUE(button(dialog, "Confirm")->isVisible()) << "back at the entry";
    EXPECT_EQ(dialog->field()->text(), "4 2");
    dialog->field()->clearFocus();
    m_timers.advance(100);
    EXPECT_EQ(dialog->focusWidget(), dialog->field());

    answer = true;
    button(dialog, "Confirm")->click();
    waitFor([&] { return closed.count() == 1; });
    EXPECT_TRUE(closed[0][0].toBool());
    FakeTimers::settle();
    EXPECT_FALSE(dialog) << "deleted once closed";
}

TEST_F(DeletePasswordDialogTest, DeletingStateHidesTheButtons) {
    bool release = false;
    auto* dialog = DeletePasswordDialog::ask(&m_host, {}, [&]() -> QCoro::Task<bool> {
        // Holds the delete open until the test sets release, so the deleting state can be looked
        // at for as long as needed.
        while (!release)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        co_return true;
    });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    dialog->field()->setText("4 2");
    button(dialog, "Confirm")->click();
    waitFor([&] { return dialog->state().isDeleting(); });
    EXPECT_FALSE(button(dialog, "Confirm")->isVisible());
    EXPECT_FALSE(button(dialog, "Cancel")->isVisible());
    EXPECT_TRUE(dialog->findChild<QLabel*>("Deleting, please wait...")->isVisible());
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    // The dialog deletes itself once closed.
    QPointer<DeletePasswordDialog> shown(dialog);
    release = true;
    // The action reads the local release by reference, so the test must not return while it is
    // still running. Either a hidden or an already deleted dialog ends the wait.
    waitFor([&] { return !shown || !shown->isVisible(); });
}

// The expenses' form: its own texts, any close cancels, a right password
// closes with consent at once.
TEST_F(DeletePasswordDialogTest, ExpenseFormClosesOnEscAndConsentsWithoutDeletingState) {
    DeletePasswordOptions options;
    options.title = "Confirm Delete";
    options.text = "Are you sure you want to delete this expense?";
    options.fieldLabel = "Enter Password";
    options.confirmLabel = "Delete";
    options.wrongPassword = "Incorrect password. Please try again.";
    options.onlyButtonsClose = false;
    options.deletingState = false;

    // No delete action is passed, so for this form the caller learns of the consent through
    // closedWith alone.
    auto* first = DeletePasswordDialog::ask(&m_host, options);
    QSignalSpy cancelled(first, &DeletePasswordDialog::closedWith);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first));
    QTest::keyClick(first, Qt::Key_Escape);
    // One Escape must give one signal, and at once: there is no wait before the count is read.
    ASSERT_EQ(cancelled.count(), 1);
    EXPECT_FALSE(cancelled[0][0].toBool());

    auto* second = DeletePasswordDialog::ask(&m_host, options);
    QSignalSpy consent(second, &DeletePasswordDialog::closedWith);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second));
    EXPECT_TRUE(second->findChild<QLineEdit*>("Enter Password"));
    second->field()->setText("42");
    button(second, "Delete")->click();
    waitFor([&] { return !m_shell.messages().empty(); });
    EXPECT_EQ(m_shell.messages().back().text, "Incorrect password. Please try again.");
    second->field()->setText("4 2");
    button(second, "Delete")->click();
    waitFor([&] { return consent.count() == 1; });
    EXPECT_TRUE(consent[0][0].toBool());
}
