#pragma once

#include "shell/screen_outcome.h"

#include <QObject>

// The "Features Setting" section: whether the push-notification socket is used.
class FeaturesSettingWidgetState : public QObject {
    Q_OBJECT
public:
    explicit FeaturesSettingWidgetState(QObject* parent = nullptr);

    bool enabled() const { return m_enabled; }
    void loadFeatureSettings();
    // Holds and writes the new value; answers the message.
    ScreenOutcome saveFeatureSettings(bool enabled);

private:
    bool m_enabled = false;
};
