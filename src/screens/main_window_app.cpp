#include "screens/main_window_app.h"

#include "screens/my_app.h"

MainWindowApp::MainWindowApp(QWidget* parent) : QMainWindow(parent) {
    setObjectName("MainWindowApp");
    setWindowTitle(MyApp::title);
    resize(1280, 800);
}

void MainWindowApp::run() {
    if (m_root)
        return;
    m_root = new MyApp({}, this);
    setCentralWidget(m_root);
}
