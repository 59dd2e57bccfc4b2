#pragma once

#include "screens/window_manager.h"

#include <QMainWindow>

class MyApp;

// The point-of-sale main window. It is shown before the store is open; the
// application root goes in once it is.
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

private:
    WindowManager m_windowManager{this};
    MyApp* m_root = nullptr;
};
