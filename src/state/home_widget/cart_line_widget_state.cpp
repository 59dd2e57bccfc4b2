/*
 * Turns one cart line's variation id text into what the line shows, settling on a status and then
 * emitting changed. start picks the route: hidden for the text "null", the entry handed in when
 * its id matches, otherwise load. Both the handed entry and load's answer pass through show, the
 * one place that fills variation, product and units. Fields are written before changed is emitted,
 * so a listener reads a finished state.
 */
#include "state/home_widget/cart_line_widget_state.h"

#include "helpers/app_globals.h"
#include "model/read_rules.h"
#include "sale/cart.h"

#include <QPointer>

CartLineWidgetState::CartLineWidgetState(std::shared_ptr<SalesReads> reads, std::string variationIdText,
                                         bool unitsShown, QObject* parent)
    : QObject(parent), m_reads(std::move(reads)), m_variationIdText(std::move(variationIdText)),
      m_unitsShown(unitsShown) {}

void CartLineWidgetState::start(const std::optional<VariationEntry>& read) {
    if (m_variationIdText == "null") {
        m_status = Status::hidden;
        emit changed();
        return;
    }
    // The id is compared as decimal text: an entry for 12 does not match "012", which is loaded
    // instead.
    if (read && std::to_string(read->variation.variationId) == m_variationIdText) {
        show(*read);
        return;
    }
    load();
}

bool CartLineWidgetState::unitsShownNow() {
    return !AppGlobals::isHidden("unit");
}

std::optional<long long> CartLineWidgetState::productUnitId() const {
    // A unit id of 0 counts as having no unit.
    if (!m_product || m_product->unitId == 0)
        return std::nullopt;
    return m_product->unitId;
}

std::string CartLineWidgetState::name() const {
    if (!m_product)
        return m_variation ? m_variation->variationName : std::string();
    if (m_product->type == "variable" && m_variation)
        return m_product->name + " - " + m_variation->variationName;
    return m_product->name;
}

double CartLineWidgetState::basePrice() const {
    return m_variation ? Cart::basePrice(m_variation->spIncTax) : 0;
}

QCoro::Task<void> CartLineWidgetState::load() {
    // The line may be deleted during the await, so this local pointer is checked before any member
    // is touched, in the catch as well.
    QPointer<CartLineWidgetState> self(this);
    try {
        const auto id = ReadRules::wholeNumber(m_variationIdText);
        if (!id)
            throw std::runtime_error("Invalid variation id: " + m_variationIdText);
        const auto entry = co_await m_reads->getVariationEntry(*id, m_unitsShown);
        if (!self)
            co_return;
        if (!entry)
            throw std::runtime_error("Variation not found: " + m_variationIdText);
        show(*entry);
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        m_status = Status::failed;
        m_error = e.what();
        emit changed();
    }
}

void CartLineWidgetState::show(const VariationEntry& entry) {
    m_variation = entry.variation;
    // The variation is already stored here, which lets name() fall back to its name when there is
    // no product.
    if (!entry.product) {
        m_status = Status::notSellable;
        emit changed();
        return;
    }
    m_product = entry.product;
    if (m_unitsShown)
        m_units = entry.units;
    m_status = Status::ready;
    emit changed();
}
