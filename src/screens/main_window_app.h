#pragma once

#include "screens/window_manager.h"

#include <QMainWindow>

class FinishingNotice;
class MyApp;

// The point-of-sale main window. It is shown before the store is open; the
// application root goes in once it is. Closing it ends the till: the LAN
// server stops at once (nothing queued is handled after) and closed() asks
// the program to end. A close while a sale handed on has yet to print its
// tickets waits for them, saying "Finishing the sale…", at most the
// printer's time limit and never for the sale's post; a second close ends
// the till at once.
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
    WindowManager m_windowManager{this};
    MyApp* m_root = nullptr;
    FinishingNotice* m_finishingNotice = nullptr; // once a close waits for a sale's tickets
    bool m_closed = false;
};
