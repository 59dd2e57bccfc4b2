#pragma once

#include "sale/order_edit.h"

#include <QLabel>
#include <QWidget>

// Stand-in for a part of the sales screen that comes later: the top bar,
// replaced whole by its real widget.

// The top bar across the sales screen.
class TopBarWidget : public QLabel {
    Q_OBJECT
public:
    explicit TopBarWidget(QWidget* parent = nullptr);
};
