/*
 * Keeps the kitchen display's orders and its view settings, and signals the view after each
 * change. Orders come through a replaceable function, by default a SellController read; the
 * settings are plain members that are never stored.
 */
#include "state/kitchen_display/kitchen_display_page_state.h"

#include "controller/sell_controller.h"
#include "helpers/json.h"
#include "shell/shell_events.h"

#include <QString>

#include <cmath>

KitchenDisplayPageState::HeldOrders KitchenDisplayPageState::sellController() {
    return []() -> QCoro::Task<std::vector<SellModel>> {
        SellController controller;
        co_return co_await controller.getSells(std::nullopt, 1);
    };
}

KitchenDisplayPageState::KitchenDisplayPageState(HeldOrders heldOrders, QObject* parent)
    : QObject(parent), m_heldOrders(std::move(heldOrders)) {}

QCoro::Task<void> KitchenDisplayPageState::_fetchRunningOrders() {
    // The source is copied into the static coroutine, which therefore needs nothing from this
    // object while it waits.
    return fetch(this, m_heldOrders);
}

QCoro::Task<void> KitchenDisplayPageState::fetch(QPointer<KitchenDisplayPageState> self,
                                                 HeldOrders heldOrders) {
    try {
        std::vector<SellModel> orders = co_await heldOrders();
        // The display may be closed during the read; the QPointer is then null and the result is
        // dropped. The failure path checks the same, so a closed display shows no error either.
        if (!self)
            co_return;
        self->m_orders = std::move(orders);
        self->m_isLoading = false;
        emit self->ordersChanged();
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        // Cleared on failure too, otherwise the view would go on loading; m_orders is left
        // untouched.
        self->m_isLoading = false;
        emit self->ordersChanged();
        ShellEvents::installed().showMessage("Failed to fetch orders: " + JsonUtil::exceptionText(e),
                                             MessageKind::error);
    }
}

void KitchenDisplayPageState::toggleSettings() {
    m_showSettings = !m_showSettings;
    emit settingsChanged();
}

void KitchenDisplayPageState::setColumnSlider(double value) {
    // Truncation turns the stop 2.8 into 2 columns and 4.6 into 4.
    m_columnCount = static_cast<int>(value);
    emit settingsChanged();
}

void KitchenDisplayPageState::setFontSize(double size) {
    m_fontSize = size;
    emit settingsChanged();
}

void KitchenDisplayPageState::resetToDefaults() {
    m_columnCount = defaultColumnCount;
    m_fontSize = defaultFontSize;
    m_showSettings = false;
    emit settingsChanged();
}

std::vector<double> KitchenDisplayPageState::columnStops() {
    return {1.0, 2.8, 4.6, 6.4, 8.2, 10.0};
}

double KitchenDisplayPageState::snapColumnSlider(double value) {
    const std::vector<double> stops = columnStops();
    double best = stops.front();
    // The nearest stop wins: 3.5 is 0.7 from 2.8 and 1.1 from 4.6, so it gives 2.8. Values beyond
    // the ends go to 1 or 10.
    for (double stop : stops)
        if (std::abs(stop - value) < std::abs(best - value))
            best = stop;
    return best;
}

std::string KitchenDisplayPageState::fontSizeText(double size) {
    return QString::number(size, 'f', 1).toStdString();
}
