#pragma once

#include "model/sell_model.h"

#include <QFrame>

#include <functional>

class QLabel;
class RunningOrdersPageState;

// One held sale on the running orders: invoice and timer badge, total,
// service and its details, and the edit, quick-pay, delete and view buttons.
// A click elsewhere on the card opens the shipping sheet.
class RunningOrderCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int width = 200;
    static constexpr int tickMs = 1000;

    RunningOrderCard(const SellModel& sell, const RunningOrdersPageState& state, QWidget* parent = nullptr);

    const SellModel& sell() const { return m_sell; }
    // The badge; none when the sale has no creation time.
    QLabel* badge() const { return m_badge; }

signals:
    void editPressed();
    void quickPayPressed();
    void deletePressed();
    void viewPressed();
    void cardClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void tick();
    void showBadge(const QString& text);

    SellModel m_sell;
    QLabel* m_badge = nullptr;
};
