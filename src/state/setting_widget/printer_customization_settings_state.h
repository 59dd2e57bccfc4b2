#pragma once

#include <QObject>

#include <string>
#include <vector>

// The print customisation section's state: which total lines the customer
// receipt prints. Seven flags, each true while its setting is unset; a switch
// writes only its own key.
class PrinterCustomizationSettingsState : public QObject {
    Q_OBJECT
public:
    struct Switch {
        const char* key;
        const char* label;
    };
    // The switches in screen order, with their labels.
    static const std::vector<Switch>& switches();

    explicit PrinterCustomizationSettingsState(QObject* parent = nullptr);

    // Loads the seven flags.
    void open();
    void _loadSettings();

    // True for a key that is not one of the seven.
    bool value(const std::string& key) const;
    // Sets the flag and writes it under its key.
    void setValue(const std::string& key, bool on);
    void _saveSetting(const std::string& key, bool on);

signals:
    void changed();

private:
    int indexOf(const std::string& key) const;

    std::vector<bool> m_values;
};
