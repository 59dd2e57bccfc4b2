#pragma once

#include "helpers/json.h"
#include "sale/order_edit.h"
#include "state/home_widget/amount_input_widget_state.h"
#include "state/home_widget/payment_setup_widget_state.h"
#include "state/home_widget/reads/sales_reads.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class AmountInputWidget;
class ProductShowWidget;
class SaleSession;
class QVBoxLayout;

// The right pane of the sales screen: the cart panel above the totals
// panel, in one scrolling column. The totals panel is made afresh whenever
// the sale's type of service changes.
class PaymentSetupWidget : public QWidget {
    Q_OBJECT
public:
    // `session` is the sale on the sales screen and must outlive the pane.
    // `checkout` reaches the totals panel (the reads default to `reads`).
    PaymentSetupWidget(SaleSession& session, std::shared_ptr<SalesReads> reads, QWidget* parent = nullptr);
    PaymentSetupWidget(SaleSession& session, std::shared_ptr<SalesReads> reads,
                       AmountInputWidgetState::Collaborators checkout, QWidget* parent = nullptr);

    ProductShowWidget* cartPanel() const { return m_cartPanel; }
    AmountInputWidget* totalsPanel() const { return m_totals; }
    PaymentSetupWidgetState& state() const { return *m_state; }
    // The reopened sale's values: type of service, sale id, discount,
    // charge, customer, waiter, table and payments.
    const OrderEdit& received() const { return m_state->sale(); }
    double subTotal() const { return m_state->subTotal(); }
    long long contactId() const { return m_state->contactId(); }
    const std::optional<std::string>& serviceId() const { return m_state->serviceId(); }

private:
    void makeTotalsPanel();

    SaleSession& m_session;
    AmountInputWidgetState::Collaborators m_checkout;
    PaymentSetupWidgetState* m_state;
    ProductShowWidget* m_cartPanel;
    QVBoxLayout* m_column;
    AmountInputWidget* m_totals = nullptr;
};
