#pragma once

#include "sale/order_edit.h"

#include <QObject>

#include <optional>
#include <string>

// The sales screen's payment pane: what the cart panel last reported (sub
// total, customer, type of service) and the sale's values that each new
// totals panel starts from, copied once.
class PaymentSetupWidgetState : public QObject {
    Q_OBJECT
public:
    explicit PaymentSetupWidgetState(const OrderEdit& sale, QObject* parent = nullptr);

    const OrderEdit& sale() const { return m_sale; }
    double subTotal() const { return m_subTotal; }
    long long contactId() const { return m_contactId; }
    const std::optional<std::string>& serviceId() const { return m_serviceId; }

    // An equal sub total changes nothing.
    void setSubTotal(double total);
    void setContact(long long contactId);
    // Any other id (none to "2" included) makes a fresh totals panel; the
    // same id again changes nothing.
    void setService(std::optional<std::string> serviceId);

signals:
    void totalsChanged();
    void panelReplaced();

private:
    OrderEdit m_sale;
    double m_subTotal = 0;
    long long m_contactId;
    std::optional<std::string> m_serviceId;
};
