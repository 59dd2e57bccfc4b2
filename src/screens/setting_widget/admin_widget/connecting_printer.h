#pragma once

#include <QWidget>

// The "Connect Printer" section's place in the admin tab, until the printer set-up
// screens are hooked in here.
class ConnectingPrinter : public QWidget {
    Q_OBJECT
public:
    explicit ConnectingPrinter(QWidget* parent = nullptr);
};
