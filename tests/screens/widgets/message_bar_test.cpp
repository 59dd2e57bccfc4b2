#include "screens/widgets/message_bar.h"

#include "shell_fixture.h"

#include <QDialog>
#include <QTest>

class MessageBarTest : public ShellTest {};

// A message told while a dialog or popup covers the window shows inside it
// too, not only on the covered window's foot.
TEST_F(MessageBarTest, AMessageShowsOverTheDialogThatCoversItsWindow) {
    auto* window = own(new QWidget);
    window->resize(1024, 768);
    auto* bar = new MessageBar(window);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    // The close-register popup, and a modal dialog.
    for (const bool popup : {true, false}) {
        SCOPED_TRACE(popup ? "popup" : "dialog");
        auto* dialog = new QDialog(window, popup ? Qt::Popup : Qt::Dialog);
        dialog->resize(900, 700);
        if (popup)
            dialog->show();
        else
            dialog->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        bar->showMessage("Register report printed", 0, MessageKind::success);
        EXPECT_EQ(bar->currentText(), "Register report printed");
        const auto inside = dialog->findChildren<MessageBar*>();
        ASSERT_EQ(inside.size(), 1u);
        EXPECT_EQ(inside[0]->currentText(), "Register report printed");
        EXPECT_EQ(inside[0]->currentKind(), MessageKind::success);
        bar->showMessage("again", 0, MessageKind::error);
        EXPECT_EQ(dialog->findChildren<MessageBar*>().size(), 1u) << "one bar per covering window";
        delete dialog;
    }

    bar->showMessage("no dialog now", 0, MessageKind::information);
    EXPECT_EQ(bar->currentText(), "no dialog now");
    m_timers->advance(60000);
    EXPECT_EQ(bar->currentText(), "") << "the bar goes when its time is up";
}
