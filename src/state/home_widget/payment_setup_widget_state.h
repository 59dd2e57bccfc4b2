#pragma once

#include "sale/order_edit.h"

#include <QObject>

#include <optional>
#include <string>

class SaleSession;

// The sales screen's payment pane: follows the sale session's type of
// service, for which it holds a totals panel of its own.
class PaymentSetupWidgetState : public QObject {
    Q_OBJECT
public:
    // `session` must outlive this state.
    explicit PaymentSetupWidgetState(SaleSession& session, QObject* parent = nullptr);

    SaleSession& session() const { return m_session; }
    // The reopened sale's stored values (the session starts each new
    // totals panel's values from them).
    const OrderEdit& sale() const;
    double subTotal() const;
    long long contactId() const;
    const std::optional<std::string>& serviceId() const;
    // The sale's type of service (see SaleSession::setService).
    void setService(std::optional<std::string> serviceId);

signals:
    // Another type of service: a fresh totals panel.
    void panelReplaced();

private:
    SaleSession& m_session;
};
