#include "state/home_widget/cart_line_widget_state.h"

#include "model/read_rules.h"
#include "sale/cart.h"

#include <QPointer>

CartLineWidgetState::CartLineWidgetState(std::shared_ptr<SalesReads> reads, std::string variationIdText, bool unitsShown,
                             QObject* parent)
    : QObject(parent), m_reads(std::move(reads)), m_variationIdText(std::move(variationIdText)),
      m_unitsShown(unitsShown) {}

void CartLineWidgetState::start() {
    if (m_variationIdText == "null") {
        m_status = Status::hidden;
        emit changed();
        return;
    }
    load();
}

std::optional<long long> CartLineWidgetState::productUnitId() const {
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
    QPointer<CartLineWidgetState> self(this);
    try {
        const auto id = ReadRules::wholeNumber(m_variationIdText);
        if (!id)
            throw std::runtime_error("Invalid variation id: " + m_variationIdText);
        auto variations = co_await m_reads->getVariations(std::nullopt, std::nullopt, *id);
        if (!self)
            co_return;
        if (variations.empty())
            throw std::runtime_error("Variation not found: " + m_variationIdText);
        m_variation = variations.front();
        auto products = co_await m_reads->getProducts(1, m_variation->productId);
        if (!self)
            co_return;
        if (products.empty()) {
            m_status = Status::notSellable;
            emit changed();
            co_return;
        }
        m_product = products.front();
        m_status = Status::ready;
        emit changed();
        if (m_unitsShown) {
            auto units = co_await m_reads->getUnits(productUnitId());
            if (!self)
                co_return;
            m_units = std::move(units);
            emit changed();
        }
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        m_status = Status::failed;
        m_error = e.what();
        emit changed();
    }
}
