/*
 * Turns a list of products into cards, fills in their prices and pictures as the reads finish, and
 * turns taps into an added variation or a popup request. Each call of setProducts raises a grid
 * number that its loads carry along; an answer whose number is no longer current is dropped, since
 * its card indexes belong to a replaced grid. A tap does not depend on the card's loaded price: it
 * reads the product's variations itself.
 */
#include "state/home_widget/product_widget_state.h"

#include "helpers/base64_text.h"
#include "helpers/language.h"
#include "helpers/log.h"
#include "model/read_rules.h"

#include <QPointer>

#include <unordered_map>

ProductWidgetState::ProductWidgetState(std::shared_ptr<SalesReads> reads, PictureCache pictures,
                                       AddFunction add, QObject* parent)
    : QObject(parent), m_reads(std::move(reads)), m_pictures(std::move(pictures)), m_add(std::move(add)) {}

void ProductWidgetState::setProducts(const std::vector<ProductModel>& products) {
    m_cards.clear();
    for (const auto& product : products)
        m_cards.push_back(Card{product, std::nullopt, std::nullopt});
    // The number is raised and cardsReset sent before any load starts, so a picture that is ready
    // at once cannot report a change of a card listeners have not seen.
    const int gridNumber = ++m_gridNumber;
    emit cardsReset();
    for (size_t i = 0; i < m_cards.size(); ++i) {
        if (!m_cards[i].product.imageUrl.empty())
            loadPicture(gridNumber, i, m_cards[i].product.imageUrl);
    }
    loadCards(gridNumber);
}

QCoro::Task<void> ProductWidgetState::loadCards(int gridNumber) {
    QPointer<ProductWidgetState> self(this);
    std::vector<long long> singles;
    for (const Card& card : m_cards)
        if (card.product.type == "single")
            singles.push_back(card.product.id);
    if (singles.empty())
        co_return;
    try {
        const auto first = co_await m_reads->getFirstVariations(std::move(singles));
        if (!self || m_gridNumber != gridNumber)
            co_return;
        // The pointers refer into `first`, which outlives the map. emplace ignores a key already
        // present, so the earliest variation listed for a product gives its price.
        std::unordered_map<long long, const VariationModel*> byProduct;
        for (const auto& variation : first)
            byProduct.emplace(variation.productId, &variation);
        for (size_t i = 0; i < m_cards.size(); ++i) {
            if (m_cards[i].product.type != "single")
                continue;
            const auto found = byProduct.find(m_cards[i].product.id);
            if (found == byProduct.end())
                continue;
            // A stored price of "12.50" gives the text " 12.50" here and "12.50" in firstPrice.
            m_cards[i].priceText = " " + found->second->spIncTax;
            m_cards[i].firstPrice = found->second->spIncTax;
            emit cardChanged(static_cast<int>(i));
        }
    } catch (const std::exception&) {
        // Cards without their prices; the next grid tries again.
    }
}

QCoro::Task<void> ProductWidgetState::loadPicture(int gridNumber, size_t index, std::string address) {
    QPointer<ProductWidgetState> self(this);
    // The copy lives in the coroutine's frame, so the cache object outlasts the await even if this
    // state is destroyed meanwhile.
    const PictureCache pictures = m_pictures;
    auto file = co_await pictures.getCachedImage(std::move(address));
    if (!self || m_gridNumber != gridNumber || !file || index >= m_cards.size())
        co_return;
    m_cards[index].picture = file;
    emit cardChanged(static_cast<int>(index));
}

std::optional<size_t> ProductWidgetState::letGoPress(const ProductModel& pressed) {
    for (size_t i = 0; i < m_cards.size(); ++i)
        if (m_cards[i].product.id == pressed.id)
            return i;
    tapProduct(pressed);
    return std::nullopt;
}

// The product is taken by value because the coroutine outlives the caller's reference, such as the
// one letGoPress passes.
QCoro::Task<void> ProductWidgetState::tapProduct(ProductModel product) {
    QPointer<ProductWidgetState> self(this);
    Log::line("THE PRODUCT TYPE WAS " + product.type);
    if (product.type != "variable" && product.type != "single" && product.type != "combo")
        co_return;
    try {
        auto variations = co_await m_reads->getVariations(product.id, std::nullopt, std::nullopt);
        if (!self)
            co_return;
        // A variable product asks for the popup even when its list is empty; the other two types
        // add nothing then.
        if (product.type == "variable")
            emit variationPopupRequested(variations);
        else if (!variations.empty())
            addVariation(std::to_string(variations.front().variationId));
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error loading variations: ") + e.what());
    }
}

void ProductWidgetState::addVariation(const std::string& variationIdText) {
    // Popup choices and direct taps both pass here; text that does not read as a whole number adds
    // nothing.
    if (const auto id = ReadRules::wholeNumber(variationIdText))
        m_add(*id);
}

std::string ProductWidgetState::displayName(const ProductModel& product, const Language& language) {
    if (language.getWord("language_setting") == "En")
        return product.name;
    return decodeFromBase64(product.productCustomField1);
}

std::string ProductWidgetState::decodeFromBase64(const std::optional<std::string>& text) {
    if (!text || text->empty())
        return "No Arabic Name";
    try {
        return Base64Text::fromBase64(*text);
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error decoding Base64: ") + e.what());
        return "Invalid Name";
    }
}
