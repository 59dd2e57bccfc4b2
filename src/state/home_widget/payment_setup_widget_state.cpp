#include "state/home_widget/payment_setup_widget_state.h"

PaymentSetupWidgetState::PaymentSetupWidgetState(const OrderEdit& sale, QObject* parent)
    : QObject(parent), m_sale(sale), m_contactId(sale.contactId), m_serviceId(sale.typeOfServiceId) {
    m_sale.cart = Json::array(); // the cart itself is shared, not kept here
}

void PaymentSetupWidgetState::setSubTotal(double total) {
    if (total == m_subTotal)
        return;
    m_subTotal = total;
    emit totalsChanged();
}

void PaymentSetupWidgetState::setContact(long long contactId) {
    m_contactId = contactId;
    emit totalsChanged();
}

void PaymentSetupWidgetState::setService(std::optional<std::string> serviceId) {
    if (serviceId == m_serviceId)
        return;
    m_serviceId = std::move(serviceId);
    emit panelReplaced();
}
