/*
 * Opens the delete consent prompt over a bare host widget and checks what its awaited answer
 * becomes. The tests call the function that over() returns with a check that records each entry,
 * find the dialog among the host's children, act on it, and then run the pending task to its
 * result. A wrong entry leaves the task waiting, the right one ends it in true, and Cancel or
 * Escape ends it in false.
 */
#include "screens/expense/expense_delete_prompt.h"

#include "pos_test.h"
#include "screens/widgets/delete_password_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class ExpenseDeletePromptTest : public PosTest {
protected:
    // A check that takes only "right" and counts what it was given.
    ExpenseViewState::PasswordCheck check() {
        return [this](std::string typed) -> QCoro::Task<bool> {
            m_checked.push_back(typed);
            co_return typed == "right";
        };
    }
    DeletePasswordDialog* dialog() { return m_host.findChild<DeletePasswordDialog*>(); }
    void type(const QString& text) {
        QLineEdit* field = dialog()->findChild<QLineEdit*>("Enter Password");
        ASSERT_NE(field, nullptr);
        // Without clearing, a second call would append to the first entry and submit "wrongright".
        field->clear();
        QTest::keyClicks(field, text);
        dialog()->findChild<QPushButton*>("Delete")->click();
    }

    QWidget m_host;
    std::vector<std::string> m_checked;
};

} // namespace

TEST_F(ExpenseDeletePromptTest, TheOrderScreensDialogWithTheExpenseTextsConsentsOnlyToTheRightEntry) {
    m_host.show();
    QCoro::Task<bool> asked = ExpenseDeletePrompt::over(&m_host)(check());
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->windowTitle(), "Confirm Delete");
    EXPECT_NE(dialog()->findChild<QLabel*>("Confirm Delete"), nullptr);
    EXPECT_TRUE(dialog()->findChild<QLineEdit*>("Enter Password")->echoMode() == QLineEdit::Password);
    ASSERT_NE(dialog()->findChild<QPushButton*>("Cancel"), nullptr);

    type("wrong");
    // The dialog is looked at only after the check has received the wrong entry.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_checked.size() == 1; }));
    EXPECT_TRUE(dialog() && dialog()->isVisible()) << "a wrong entry keeps the dialog open";
    type("right");
    EXPECT_TRUE(runTask(std::move(asked)));
    EXPECT_EQ(m_checked, (std::vector<std::string>{"wrong", "right"}));
}

TEST_F(ExpenseDeletePromptTest, AnyOtherCloseCancelsWithoutChecking) {
    m_host.show();
    for (int way = 0; way < 2; ++way) {
        QCoro::Task<bool> asked = ExpenseDeletePrompt::over(&m_host)(check());
        ASSERT_NE(dialog(), nullptr);
        // The right password is already in the field, so an empty m_checked shows that closing did
        // not submit it.
        dialog()->findChild<QLineEdit*>("Enter Password")->setText("right");
        if (way == 0)
            dialog()->findChild<QPushButton*>("Cancel")->click();
        else
            QTest::keyClick(dialog(), Qt::Key_Escape);
        EXPECT_FALSE(runTask(std::move(asked))) << way;
        // Runs pending deleteLater calls now, so that dialog() in the second pass cannot find the
        // first pass's dialog.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(m_checked.empty());
}
