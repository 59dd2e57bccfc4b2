#pragma once

#include <QWidget>

// The customer-display window's screen. Its slideshow and invoice pane come
// with the customer-display screen; until then it shows the shop's name.
class SubWindowScreen : public QWidget {
    Q_OBJECT
public:
    explicit SubWindowScreen(QWidget* parent = nullptr);
};
