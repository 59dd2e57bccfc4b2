/*
 * Checks that a password input masks its text until its eye action is triggered and masks it again
 * on the next trigger, and that a plain input has no such action.
 */
#include "screens/widgets/app_input.h"
#include "shell_fixture.h"

#include <QAction>

class AppInputTest : public ShellTest {};

TEST_F(AppInputTest, APasswordIsHiddenUntilTheEyeShowsIt) {
    AppInputOptions o;
    o.hint = "Enter Password";
    o.password = true;
    auto* input = own(new AppInput(o));
    input->show();
    input->setText("s3cret");
    EXPECT_TRUE(input->isObscured());
    // One bullet stands for each of the six characters; text() is not what is compared here.
    EXPECT_EQ(input->displayText(), QString(6, QChar(0x2022)));
    ASSERT_NE(input->eyeAction(), nullptr);
    const QIcon crossed = input->eyeAction()->icon();

    input->eyeAction()->trigger();
    EXPECT_FALSE(input->isObscured());
    EXPECT_EQ(input->displayText(), "s3cret");
    // QIcon has no equality operator, so the cache keys are compared; the earlier icon was copied
    // before the trigger changed it.
    EXPECT_NE(input->eyeAction()->icon().cacheKey(), crossed.cacheKey()) << "the eye opens";

    input->eyeAction()->trigger();
    EXPECT_TRUE(input->isObscured());
    EXPECT_EQ(input->displayText(), QString(6, QChar(0x2022)));
    EXPECT_EQ(input->placeholderText(), "Enter Password");
}

TEST_F(AppInputTest, APlainInputNeverHidesAndHasNoEye) {
    AppInputOptions o;
    o.hint = "Enter Username";
    auto* input = own(new AppInput(o));
    input->setText("alice");
    EXPECT_FALSE(input->isObscured());
    EXPECT_EQ(input->displayText(), "alice");
    EXPECT_EQ(input->eyeAction(), nullptr);
    EXPECT_TRUE(input->actions().isEmpty());
}
