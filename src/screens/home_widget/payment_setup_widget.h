#pragma once

#include "helpers/json.h"
#include "sale/order_edit.h"
#include "state/home_widget/sales_reads.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class ProductShowWidget;
class QLabel;

// The right pane of the sales screen: the cart panel above the totals panel.
// Until the totals panel and checkout are built it shows the subtotal and
// keeps what the sales screen handed it.
class PaymentSetupWidget : public QWidget {
    Q_OBJECT
public:
    // `cart` is the sales screen's cart; `sale` the reopened sale's values.
    PaymentSetupWidget(Json& cart, const OrderEdit& sale, std::shared_ptr<SalesReads> reads,
                       QWidget* parent = nullptr);

    ProductShowWidget* cartPanel() const { return m_cartPanel; }
    // What the pane was handed and keeps: type of service, sale id, discount,
    // charge, customer, waiter, table and payments (the cart is shared).
    const OrderEdit& received() const { return m_received; }
    double subTotal() const { return m_subTotal; }
    long long contactId() const { return m_received.contactId; }
    const std::optional<std::string>& serviceId() const { return m_received.typeOfServiceId; }

private:
    OrderEdit m_received;
    ProductShowWidget* m_cartPanel;
    QLabel* m_subTotalLabel;
    double m_subTotal = 0;
};
