#include "screens/sub_window_app.h"

#include "screens/my_app.h"
#include "screens/sub_window_screen.h"

#include <QVBoxLayout>

SubWindowApp::SubWindowApp(int windowId, Json arguments, Language language, QWidget* parent)
    : QWidget(parent), m_windowId(windowId), m_arguments(std::move(arguments)),
      m_language(std::move(language)) {
    setObjectName("SubWindowApp");
    setWindowTitle(MyApp::title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_root =
        new MyApp([windowId] { return new SubWindowScreen(windowId); }, m_navigatorKey, m_messengerKey, this);
    layout->addWidget(m_root);
}

SubWindowApp::~SubWindowApp() {
    // The root detaches from this window's keys, which are members: it must
    // go before them.
    delete m_root;
}
