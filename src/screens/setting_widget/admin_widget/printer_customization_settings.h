#pragma once

#include <QWidget>

// The "Print Customization" section's place in the admin tab, until the printer set-up
// screens are hooked in here.
class PrinterCustomizationSettings : public QWidget {
    Q_OBJECT
public:
    explicit PrinterCustomizationSettings(QWidget* parent = nullptr);
};
