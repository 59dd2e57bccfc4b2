#pragma once

#include <QFrame>

// Heads a screen until the sales screen's top bar can: the screen's title
// on the program's blue band.
class TopBarStandIn : public QFrame {
    Q_OBJECT
public:
    explicit TopBarStandIn(const QString& title, QWidget* parent = nullptr);
};
