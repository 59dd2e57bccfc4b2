#pragma once

#include "helpers/json.h"
#include "state/home_widget/reads/sales_reads.h"

#include <QWidget>

#include <memory>
#include <optional>

class HomeScreenState;
class PaymentSetupWidget;
class ProductListWidget;
class QLabel;

// The sales screen. Built with no order edit map it opens a new sale with an
// empty cart; with one it reopens that stored sale for editing.
class HomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit HomeScreen(std::optional<Json> orderEditMap = std::nullopt, QWidget* parent = nullptr);
    // With the catalogue and contact reads given (tests).
    HomeScreen(std::optional<Json> orderEditMap, std::shared_ptr<SalesReads> reads,
               QWidget* parent = nullptr);
    ~HomeScreen() override;

    const std::optional<Json>& orderEditMap() const { return m_orderEditMap; }
    HomeScreenState& state() const { return *m_state; }
    ProductListWidget* productPane() const { return m_products; }
    PaymentSetupWidget* paymentPane() const { return m_payment; }
    // "Finishing the sale…" over the cart while the sale is being stored,
    // printed and posted; it takes the presses meant for the cart beneath.
    QLabel* finishingNotice() const { return m_finishing; }

    // Registers the route through which the navigator builds this screen.
    static void registerRoute();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<Json> m_orderEditMap;
    HomeScreenState* m_state;
    ProductListWidget* m_products;
    PaymentSetupWidget* m_payment;
    QLabel* m_finishing;
};
