#pragma once

#include "helpers/json.h"
#include "helpers/language.h"
#include "screens/messenger_key.h"
#include "screens/navigator_key.h"

#include <QWidget>

class MyApp;

// The customer-display window: a top-level window of its own with its own
// root, navigator, message bar and language, sharing only the settings file
// with the main window. It opens no store.
class SubWindowApp : public QWidget {
    Q_OBJECT
public:
    SubWindowApp(int windowId, Json arguments, Language language, QWidget* parent = nullptr);
    ~SubWindowApp() override;

    int windowId() const { return m_windowId; }
    const Json& arguments() const { return m_arguments; }
    MyApp* root() const { return m_root; }
    NavigatorKey& navigatorKey() { return m_navigatorKey; }

private:
    int m_windowId;
    Json m_arguments;
    Language m_language;
    NavigatorKey m_navigatorKey;
    MessengerKey m_messengerKey;
    MyApp* m_root;
};
