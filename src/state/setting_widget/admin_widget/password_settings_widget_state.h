#pragma once

#include "shell/screen_outcome.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <string>

// The "Password Setting" section: the admin-settings and delete-data
// passwords, kept as hashes. Hashes cannot be shown back, so the fields start
// empty; a save writes the text as typed, an empty one included.
class PasswordSettingsWidgetState : public QObject {
    Q_OBJECT
public:
    explicit PasswordSettingsWidgetState(QObject* parent = nullptr);

    // Hashes off the user-interface thread, then writes; answers the message.
    static QCoro::Task<ScreenOutcome> savePassword(std::string key, std::string title, std::string text);
};
