#pragma once

#include <QWidget>

#include <string>

// Stands on the kitchen display's route until that screen is built: shows
// the title and message of the waiter notification that opened it, and a
// way back.
class KitchenDisplayPlaceholder : public QWidget {
    Q_OBJECT
public:
    KitchenDisplayPlaceholder(const std::string& title, const std::string& message,
                              QWidget* parent = nullptr);

    // Registers it on the kitchen display's route ({"title", "message"} or null).
    static void registerRoute();
};
