#include "state/home_widget/home_screen_state.h"

#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "sale/cart.h"
#include "shell/route_names.h"
#include "shell/shell_events.h"

#include <Qt>

HomeScreenState::HomeScreenState(std::optional<Json> orderEditMap, QObject* parent)
    : HomeScreenState(std::move(orderEditMap), Collaborators{}, parent) {}

HomeScreenState::HomeScreenState(std::optional<Json> orderEditMap, Collaborators with, QObject* parent)
    : QObject(parent), m_with(with) {
    if (orderEditMap) {
        Log::line("🚀 Editing order: " + orderEditMap->dump());
        m_values = OrderEdit::fromMap(std::move(*orderEditMap));
    }
}

Settings& HomeScreenState::settings() const {
    return m_with.settings ? *m_with.settings : Settings::instance();
}

ShellEvents& HomeScreenState::shell() const {
    return m_with.shell ? *m_with.shell : ShellEvents::installed();
}

CheckoutMap::PanelValues HomeScreenState::checkoutValues() const {
    CheckoutMap::PanelValues values;
    values.saleId = m_values.saleId;
    values.appliedDiscount = m_values.discountAmount.value_or(0);
    values.discountType = m_values.discountType.value_or("fixed");
    values.serviceCharge = m_values.charge.value_or(0);
    values.cart = m_values.cart;
    values.typeOfServiceId = m_values.typeOfServiceId;
    values.contactId = m_values.contactId;
    values.waiterId = m_values.waiterId;
    values.tableId = m_values.tableId;
    return values;
}

std::string HomeScreenState::getProductAdditionMethod() const {
    return settings().getString(SettingsKeys::productAdditionMethod,
                                SettingsKeys::productAdditionMethodDefault);
}

void HomeScreenState::updateSelectedVariations(const ProductAdd& add) {
    Cart::add(m_values.cart, add.variationId, add.quantity, add.price, getProductAdditionMethod(),
              add.weighedPrice);
    Log::line("Updated selected variations: " + m_values.cart.dump());
    emit cartChanged();
}

bool HomeScreenState::handleShortcut(int key, bool controlHeld) {
    if (!controlHeld)
        return false;
    if (key == Qt::Key_L) {
        shell().goTo({RouteNames::loadBackendDataScreen, nullptr});
        return true;
    }
    if (key == Qt::Key_S) {
        shell().goTo({RouteNames::settingsScreen, nullptr});
        return true;
    }
    return false;
}
