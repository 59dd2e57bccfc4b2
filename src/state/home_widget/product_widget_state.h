#pragma once

#include "model/product_model.h"
#include "model/variation_model.h"
#include "state/home_widget/reads/picture_cache.h"
#include "state/home_widget/reads/sales_reads.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Language;

// The product grid's state: one card per product on show with its price
// text and picture, filled in as their loads finish, and the taps.
//
// The prices of a grid's cards come in one read: the store runs its jobs in
// order and cannot cancel one, so a replaced grid leaves at most that one
// read ahead of the next search, and its answer is dropped.
class ProductWidgetState : public QObject {
    Q_OBJECT
public:
    struct Card {
        ProductModel product;
        std::optional<std::string> priceText;  // " " and the first variation's price, for single products
        std::optional<std::string> firstPrice; // that price as stored
        std::optional<std::string> picture;    // the cached file
    };

    // The product pane's add of a variation at its own price.
    using AddFunction = std::function<void(long long variationId)>;

    ProductWidgetState(std::shared_ptr<SalesReads> reads, PictureCache pictures, AddFunction add,
                       QObject* parent = nullptr);

    // A new grid: the cards of these products; their loads start.
    void setProducts(const std::vector<ProductModel>& products);
    const std::vector<Card>& cards() const { return m_cards; }
    int gridNumber() const { return m_gridNumber; }

    // A tap on the card that showed `product` when it was pressed (the grid
    // may have filled it anew since): a variable product opens the
    // variation popup, a single or combo product adds its first variation.
    QCoro::Task<void> tapProduct(ProductModel product);
    // A press on a card that waited until the keys before it were decided
    // acts on the product the card showed when it was pressed, whatever the
    // grid shows by then: gives the card showing that product now, for the
    // press to go on to; with none, the product is tapped here as its card
    // would have been, and none is given.
    std::optional<size_t> letGoPress(const ProductModel& pressed);
    // The popup's choice, the variation id as text.
    void addVariation(const std::string& variationIdText);

    // The card's name: the product's name in English, its Arabic name
    // otherwise.
    static std::string displayName(const ProductModel& product, const Language& language);
    // The Arabic name kept as base64 of its UTF-8 bytes; "No Arabic Name"
    // when there is none, "Invalid Name" when it does not decode.
    static std::string decodeFromBase64(const std::optional<std::string>& text);

signals:
    void cardsReset();
    void cardChanged(int index);
    void variationPopupRequested(const std::vector<VariationModel>& variations);

private:
    QCoro::Task<void> loadCards(int gridNumber);
    QCoro::Task<void> loadPicture(int gridNumber, size_t index, std::string address);

    std::shared_ptr<SalesReads> m_reads;
    PictureCache m_pictures;
    AddFunction m_add;
    std::vector<Card> m_cards;
    int m_gridNumber = 0;
};
