#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QWidget>

#include <functional>

// The program's start: one of two applications for the process arguments.
// With "multi_window", a window id and a JSON text it is the customer-display
// window (no store opened); otherwise the point-of-sale main window, shown
// full screen, with the store opened as the settings choose before the first
// screen.
namespace AppStart {

// Starts the SQL Server connection (without waiting for its outcome).
using SqlServerConnect = std::function<QCoro::Task<void>()>;
// Replaces the SQL Server connection start (tests); nullptr restores it.
void setSqlServerConnect(SqlServerConnect connect);

// Registers the screens the navigator builds by name, and how a secondary
// window is made. Safe to call more than once.
void registerRoutes();

// The arguments without the program name. Answers the window it made: the
// main window, the customer window (not shown yet), or the error window that
// says why the store could not be opened.
QCoro::Task<QWidget*> start(QStringList arguments);

} // namespace AppStart
