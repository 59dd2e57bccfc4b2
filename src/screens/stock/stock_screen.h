#pragma once

#include "state/stock/stock_screen_state.h"

#include <QPointer>
#include <QWidget>

class BarrierDialog;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

// The opening-stock screen: the location's products found by name or SKU,
// and a popup that edits one product's opening stock.
class StockScreen : public QWidget {
    Q_OBJECT
public:
    explicit StockScreen(QWidget* parent = nullptr);

    static void registerRoute();

    StockScreenState& state() { return m_state; }
    // The "Edit Stock Entries" popup while it is shown.
    BarrierDialog* popup() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCards();
    void showStockPopup();
    void fillRows();
    void tell(const ScreenOutcome& outcome);

    StockScreenState m_state;
    QLineEdit* m_search = nullptr;
    QWidget* m_loading = nullptr;
    QVBoxLayout* m_cards = nullptr;
    QPointer<BarrierDialog> m_popup;
    QTableWidget* m_table = nullptr;
    QPushButton* m_save = nullptr;
};
