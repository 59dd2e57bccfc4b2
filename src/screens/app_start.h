#pragma once

#include "state/app_start_state.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QWidget>

// The program's start: one of two applications for the process arguments.
// With "multi_window", a window id and a JSON text it is the customer-display
// window (no store opened); otherwise the point-of-sale main window, shown
// full screen, with the store opened as the settings choose before the first
// screen.
namespace AppStart {

// Registers the screens the navigator builds by name, and how a secondary
// window is made. Safe to call more than once.
void registerRoutes();

// The arguments without the program name; the decisions act on the given
// collaborators (the real ones when left empty). Answers the window it made:
// the main window, the customer window (not shown yet), or the error window
// that says why the store could not be opened.
QCoro::Task<QWidget*> start(QStringList arguments, AppStartState::Collaborators with = {});

// Runs the program: starts the window for the arguments once the event loop
// runs, ends the loop when the main window is closed, and then deletes the
// windows it started (their roots stop their LAN servers and join their
// threads) before answering the loop's exit code, so nothing of them outlives
// the process's globals.
int exec(QStringList arguments);

} // namespace AppStart
