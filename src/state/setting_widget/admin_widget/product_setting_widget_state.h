#pragma once

#include "shell/screen_outcome.h"

#include <QObject>

#include <string>

// The "Product Settings" panel: how the sales screen searches and adds
// products, and two printing options. Each change is written at once.
class ProductSettingWidgetState : public QObject {
    Q_OBJECT
public:
    struct Values {
        std::string productSearchMethod;
        bool searchOnEnterOnly = false;
        std::string productAdditionMethod;
        bool printConfirmAlert = false;
        bool printOnProductSold = false;
        bool operator==(const Values&) const = default;
    };

    explicit ProductSettingWidgetState(QObject* parent = nullptr);

    // The five settings with their defaults.
    static Values loadSettings();
    // One write of one setting; answers "Setting updated!".
    static ScreenOutcome saveSetting(const std::string& key, const std::string& value);
    static ScreenOutcome saveSetting(const std::string& key, bool value);

    static constexpr int messageMs = 800;
};
