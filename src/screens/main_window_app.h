#pragma once

#include "screens/window_manager.h"

#include <QMainWindow>

class FinishingNotice;
class MyApp;

// The point-of-sale main window. It is shown before the store is open; the
// application root goes in once it is. Closing it ends the till: the LAN
// server stops at once (nothing queued is handled after) and closed() asks
// the program to end. A close while a sale handed on has yet to print its
// tickets, or its post has yet to be answered, or while the register report
// is due, waits for them, saying "Finishing the sale…", what it waits for
// and what closing again leaves: the printing for as long as its printers'
// own limits, then the post at most the request's time limit. Meanwhile no
// key or click reaches the till (CloseInputGate). A second close ends the
// till at once. As it ends, a post whose request has not left is stopped
// and its sale left unsynchronised, unmarked.
class MainWindowApp : public QMainWindow {
    Q_OBJECT
public:
    // The window's normal size on a screen that has room for it.
    static constexpr QSize normalSize{1280, 800};

    explicit MainWindowApp(QWidget* parent = nullptr);

    // Builds the root (splash screen first).
    void run();
    MyApp* root() const { return m_root; }
    WindowManager& windowManager() { return m_windowManager; }

signals:
    // The window was closed; its LAN server has already stopped.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // How long the end waits for stopped posts to give their claims back.
    static constexpr int settleLimitMs = 1000;

    // While a close waits: closes again once nothing holds it.
    void finishing();
    // Stops the posts not yet sent, then says closed() once they settled.
    void end();
    void endNow();

    WindowManager m_windowManager{this};
    MyApp* m_root = nullptr;
    FinishingNotice* m_finishingNotice = nullptr; // once a close waits for a sale
    bool m_postLimitStarted = false;
    bool m_closed = false;
    bool m_ended = false;
};
