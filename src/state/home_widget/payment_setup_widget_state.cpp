/*
 * Hands the payment pane's questions and its choice of service straight to the sale session, so
 * the pane keeps no copy that could differ from the sale.
 */
#include "state/home_widget/payment_setup_widget_state.h"

#include "state/home_widget/sale/sale_session.h"

PaymentSetupWidgetState::PaymentSetupWidgetState(SaleSession& session, QObject* parent)
    : QObject(parent), m_session(session) {
    // Signal to signal, so a service changed elsewhere than through setService() replaces the
    // panel too.
    connect(&m_session, &SaleSession::serviceChanged, this, &PaymentSetupWidgetState::panelReplaced);
}

const OrderEdit& PaymentSetupWidgetState::sale() const {
    return m_session.stored();
}

double PaymentSetupWidgetState::subTotal() const {
    return m_session.subTotal();
}

long long PaymentSetupWidgetState::contactId() const {
    return m_session.contactId();
}

const std::optional<std::string>& PaymentSetupWidgetState::serviceId() const {
    return m_session.serviceId();
}

void PaymentSetupWidgetState::setService(std::optional<std::string> serviceId) {
    m_session.setService(std::move(serviceId));
}
