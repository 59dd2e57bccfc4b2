#pragma once

#include "screens/window_manager.h"

#include <QMainWindow>

class FinishingNotice;
class MyApp;
class TillClose;

// The point-of-sale main window. It is shown before the store is open; the
// application root goes in once it is. Closing it ends the till as TillClose
// rules: the LAN server stops at the first close (nothing queued is handled
// after), and a close that waits for a sale being printed or posted, or for
// the register report, shows "Finishing the sale…", what it waits for with
// the limit each is given up at, and what closing again leaves; meanwhile no
// key or click reaches the till (CloseInputGate). The window goes when the
// end begins; the program runs on until the end says closed(), as posts
// stopped at the end give their claims back and answered ones write their
// marks (the program must not end when its last window closes).
class MainWindowApp : public QMainWindow {
    Q_OBJECT
public:
    // The window's normal size on a screen that has room for it.
    static constexpr QSize normalSize{1280, 800};
    // How long the end waits for stopped posts to give their claims back
    // and answered ones to write their marks.
    static constexpr int settleLimitMs = 1000;

    explicit MainWindowApp(QWidget* parent = nullptr);

    // Builds the root (splash screen first).
    void run();
    MyApp* root() const { return m_root; }
    // True once closed() was said.
    bool hasClosed() const;
    WindowManager& windowManager() { return m_windowManager; }

signals:
    // The till's close has ended: the program may end. Its LAN server has
    // already stopped.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // What the notice says, told again as the wait changes.
    void tell();

    WindowManager m_windowManager{this};
    MyApp* m_root = nullptr;
    TillClose* m_close = nullptr;                 // from the first close
    FinishingNotice* m_finishingNotice = nullptr; // once a close waits for a sale
};
