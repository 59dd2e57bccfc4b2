/*
 * Sends outcomes, messages and navigation to a recording shell, first directly through show() and
 * then through the shared pointer that ShellEvents::install sets. The recorder keeps messages and
 * steps in separate lists, so a test can check that one kind of event does not end up as the
 * other.
 */
#include "recording_shell_events.h"

#include <gtest/gtest.h>

TEST(ShellEventsTest, AnOutcomeShowsItsMessageAndKindAndDoneShowsNothing) {
    RecordingShellEvents shell;
    shell.show(ScreenOutcome::done());
    shell.show(ScreenOutcome::message("Setting updated!", MessageKind::success, 800));
    shell.show(ScreenOutcome::message("The Product is Empty!", MessageKind::error, 2000));
    // Kind and duration are left out, so the last expected entry pins the defaults: information
    // and 0.
    shell.show(ScreenOutcome::message("Login Successful!"));
    using Message = RecordingShellEvents::Message;
    EXPECT_EQ(shell.messages(), (std::vector<Message>{{"Setting updated!", MessageKind::success, 800},
                                                      {"The Product is Empty!", MessageKind::error, 2000},
                                                      {"Login Successful!", MessageKind::information, 0}}));
    EXPECT_TRUE(shell.steps().empty());
}

TEST(ShellEventsTest, TheInstalledShellIsTheLastInstalledUntilItGoes) {
    RecordingShellEvents first;
    RecordingShellEvents second;
    ShellEvents::install(&first);
    ShellEvents::install(&second);
    ShellEvents::uninstall(&first); // not the installed one: no change
    ShellEvents::installed().goBack();
    // The recorders are locals, so the shared pointer must be withdrawn before they go out of
    // scope.
    ShellEvents::uninstall(&second);
    // With none installed, a late message or move goes nowhere and fails nothing.
    ShellEvents::installed().showMessage("late", MessageKind::error);
    ShellEvents::installed().replaceWith(Route{RouteNames::homeScreen, nullptr});
    EXPECT_TRUE(first.steps().empty());
    // The one step is goBack(); a replaceWith() reaching second after its removal would make it
    // two.
    EXPECT_EQ(second.steps().size(), 1u);
    EXPECT_TRUE(first.messages().empty());
    EXPECT_TRUE(second.messages().empty());
}
