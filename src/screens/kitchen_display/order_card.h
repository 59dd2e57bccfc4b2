#pragma once

#include "model/sell_model.h"
#include "state/kitchen_display/order_card_state.h"

#include <QFrame>
#include <QIcon>
#include <QStyle>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;
class QVariantAnimation;
class QVBoxLayout;

// One held sale on the kitchen display: header, a row per line with its
// state and controls, and "Complete Order". Named by the sale id; what a
// press does is its state's (OrderCardState).
class OrderCard : public QFrame {
    Q_OBJECT
public:
    OrderCard(SellModel order, std::function<void()> onComplete, double fontSize,
              OrderCardState::Collaborators with, QWidget* parent = nullptr);

    OrderCardState* state() const { return m_state; }
    long long saleId() const { return m_state->order().id.value_or(0); }
    void setFontSize(double fontSize);
    // The scale the card is drawn at (1.0, or down to 0.95 once shrunk).
    qreal scale() const { return m_scale; }
    // How often the rows were rebuilt, and the header's time redrawn.
    int rowBuilds() const { return m_rowBuilds; }
    int headerTicks() const { return m_headerTicks; }

    static constexpr int width = 300;
    // The cards' colours, set once on the display that holds them.
    static QString styleSheet();

private:
    void buildHeader();
    void tickHeader();
    void buildRows();
    QWidget* rowFor(const OrderCardState::Row& row);
    static QIcon iconFor(QStyle::StandardPixmap icon);
    void applyScale(qreal scale);

    OrderCardState* m_state;
    double m_fontSize;
    DateTime m_created;
    QWidget* m_header = nullptr;
    QLabel* m_elapsed = nullptr;
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QPushButton* m_complete = nullptr;
    QTimer* m_tick;
    QVariantAnimation* m_shrink;
    qreal m_scale = 1.0;
    int m_rowBuilds = 0;
    int m_headerTicks = 0;
};
