#pragma once

#include <QWidget>

// The settings screen. Its tabs (store, credentials, permissions, printers and
// the rest) come with the settings screens; until then it says so and offers
// the way back.
class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SettingsScreen(QWidget* parent = nullptr);

    static void registerRoute();
};
