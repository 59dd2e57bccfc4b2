#pragma once

#include "shell/screen_outcome.h"

#include <QObject>

#include <string>

// The "Waiter IP" section: the address of the terminal that receives the
// kitchen notifications; empty turns them off.
class WaiterIpSettingsWidgetState : public QObject {
    Q_OBJECT
public:
    explicit WaiterIpSettingsWidgetState(QObject* parent = nullptr);

    static std::string loadIpAddress();
    // Saves the text without surrounding blanks, unchecked; answers the message.
    static ScreenOutcome saveIpAddress(const std::string& text);
};
