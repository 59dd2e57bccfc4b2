/*
 * Drives the product tab: it shows the stored catalogue as card lists, fills the store from the
 * back office, empties the product tables and writes edited kitchen ids. Loading and emptying both
 * go back through read, which gathers new lists and hands them to applyLists in one piece. The
 * coroutines are static and share the controller, so store work that has begun goes on when the
 * tab is closed, and the tab is touched only through a tested QPointer. Kitchen ids take their own
 * way through a queue that one running drain works off.
 */
#include "state/load_backend_widget/product_api_widget_state.h"

#include "controller/product_controller.h"
#include "database/sql_error.h"
#include "database/store_status.h"
#include "database/stores.h"
#include "database/table_delete_service.h"
#include "helpers/json.h"
#include "helpers/log.h"
#include "state/load_backend_widget/product_load_mark.h"
#include "state/load_backend_widget/product_load_tally.h"

#include <algorithm>
#include <charconv>

namespace {

// Plain decimal digits that fit a 64-bit integer; none for anything else
// (signs, blanks, other digit forms, too many digits).
std::optional<long long> plainNumber(const QString& text) {
    // The text becomes UTF-8, so digits of other scripts turn into bytes outside '0' to '9' and
    // are refused.
    const std::string digits = text.toStdString();
    // all_of is true for an empty range, so the empty text needs its own test.
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    long long value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Digits alone can still be too large: twenty nines make from_chars report an error. Leading
    // zeros are fine, so "007" gives 7.
    if (ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

} // namespace

ProductApiWidgetState::ProductApiWidgetState(QObject* parent)
    : QObject(parent), m_controller(std::make_shared<ProductController>()),
      m_kitchenIds(std::make_shared<KitchenIdWriter>()), m_variations(this), m_locations(this),
      m_combos(this) {
    // The writer holds the controller itself, so queued kitchen ids can be written after the tab
    // is gone.
    m_kitchenIds->controller = m_controller;
}

std::string ProductApiWidgetState::cutLoadNotice() const {
    return ProductLoadMark::notice();
}

void ProductApiWidgetState::start() {
    loadAllData();
}

void ProductApiWidgetState::setLoading(bool loading) {
    // The signal goes out on a real change alone, so read may turn loading on again inside load
    // without a second signal.
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged(loading);
}

void ProductApiWidgetState::setCounts(long long total, long long stored) {
    m_total = total;
    m_stored = stored;
    emit countsChanged();
}

void ProductApiWidgetState::applyLists(Lists lists) {
    m_products = std::move(lists.products);
    m_productCount = lists.productCount;
    // Rebuilt from the shown products, so editKitchenId compares a typed number with the stored
    // one and not with an edit from before this reading.
    m_lastKitchenId.clear();
    for (const ProductModel& product : m_products)
        m_lastKitchenId[product.id] = product.kitchenId;
    m_variations.setCards(std::move(lists.variations));
    m_locations.setCards(std::move(lists.locations));
    m_combos.setCards(std::move(lists.combos));
    // Cleared before listsChanged, so a slot of that signal finds the new lists and a finished
    // state together.
    m_loading = false;
    emit listsChanged();
    emit loadingChanged(false);
}

QCoro::Task<void> ProductApiWidgetState::loadAllData() {
    return read(QPointer(this), m_controller, m_pageSize);
}

void ProductApiWidgetState::setPageSize(int size) {
    // A size that is not among pageSizes is ignored, while choosing the current size again does
    // read anew.
    if (std::find(std::begin(pageSizes), std::end(pageSizes), size) == std::end(pageSizes))
        return;
    m_pageSize = size;
    loadAllData();
}

QCoro::Task<ScreenOutcome> ProductApiWidgetState::loadFromOnline() {
    return load(QPointer(this), m_controller);
}

QCoro::Task<void> ProductApiWidgetState::deleteAll() {
    return empty(QPointer(this), m_controller);
}

QCoro::Task<void> ProductApiWidgetState::read(QPointer<ProductApiWidgetState> self,
                                              std::shared_ptr<ProductController> controller, int pageSize) {
    if (!self)
        co_return;
    self->setLoading(true);
    // Filled aside and handed over at the end: if the last of the five reads fails, the tab keeps
    // the lists it showed before.
    Lists lists;
    std::optional<std::string> failure;
    try {
        // The cards show the first page; the title counts every stored
        // product through the slim listing, so a large catalogue is not read
        // whole for a number.
        lists.products = co_await controller->getProducts(pageSize);
        const std::vector<ProductModel> listed = co_await controller->getProductCards();
        lists.productCount = static_cast<long long>(listed.size());
        // No filter: the controller answers no variations (no store reads them all).
        const std::vector<VariationModel> variations = co_await controller->getVariations();
        const std::vector<ProductLocationModel> locations = co_await controller->getProductLocations();
        const std::vector<ComboVariationModel> combos = co_await controller->getComboVariations();
        for (const VariationModel& v : variations)
            lists.variations.push_back(Card{v.variationId, QString::fromStdString(v.templateName),
                                            "SKU: " + QString::fromStdString(v.subSku)});
        // Location links and combos have no single record id, so their cards carry none and cannot
        // be selected.
        for (const ProductLocationModel& l : locations)
            lists.locations.push_back(Card{std::nullopt, "Location ID: " + QString::number(l.locationId),
                                           "Product ID: " + QString::number(l.productId)});
        for (const ComboVariationModel& c : combos)
            lists.combos.push_back(Card{std::nullopt, "Variation ID: " + QString::number(c.variationId),
                                        "Quantity: " + QString::number(c.quantity)});
    } catch (const std::exception& e) {
        failure = JsonUtil::exceptionText(e);
    }
    // One test is enough for all the waits above, since nothing between them touches the tab.
    if (!self)
        co_return;
    if (failure) {
        self->setLoading(false);
        Log::line("❌ Error loading data: " + *failure);
        co_return;
    }
    self->applyLists(std::move(lists));
}

QCoro::Task<ScreenOutcome> ProductApiWidgetState::load(QPointer<ProductApiWidgetState> self,
                                                       std::shared_ptr<ProductController> controller) {
    if (self)
        self->setLoading(true);
    // Never throws; a failure leaves the lists empty and is logged there.
    CatalogueFetch fetch = co_await controller->fetchOnlineProducts();
    CatalogueLists& lists = fetch.lists;
    // The progress counts records of all four lists together: 2 products, 2 locations, 3
    // variations and 1 combo make a total of 8.
    const long long total = static_cast<long long>(lists.product.size() + lists.productLocation.size() +
                                                   lists.variation.size() + lists.comboVariation.size());
    long long stored = 0;
    if (self)
        self->setCounts(total, stored);
    std::optional<std::string> failure;
    bool alreadyStored = false;
    // Taken down only by a load after which the store holds every record; a
    // program that ends (or is ended) in the loop leaves it up for the next
    // start.
    ProductLoadMark mark;
    // With nothing to write the mark is not put up, so an empty or failed fetch does not look like
    // a load that was cut short.
    if (total > 0)
        mark.writing();
    ProductLoadTally tally;
    try {
        // One record at a time, so the count rises as the store answers them.
        for (ProductModel& product : lists.product) {
            // The key is taken before the product is moved into the call, after which its id may
            // no longer be read.
            const CatalogueKey key{CatalogueTable::Products, product.id, 0};
            const Json answer = co_await controller->addProduct(std::move(product));
            tally.answered(key, answer);
            if (self)
                self->setCounts(total, ++stored);
        }
        // The products have had their turn by now, so a link is written after the product it
        // names. A link has no id of its own, and its key is made of the product id and the
        // location id.
        for (const ProductLocationModel& link : lists.productLocation) {
            const CatalogueKey key{CatalogueTable::ProductLocations, link.productId, link.locationId};
            const std::optional<Json> answer = co_await controller->writeLink(link);
            tally.answered(key, answer);
            if (self)
                self->setCounts(total, ++stored);
        }
        // As with the products, the key has to be read before the variation is moved away.
        for (VariationModel& variation : lists.variation) {
            const CatalogueKey key{CatalogueTable::Variations, variation.variationId, 0};
            const Json answer = co_await controller->addVariation(std::move(variation));
            tally.answered(key, answer);
            if (self)
                self->setCounts(total, ++stored);
        }
        for (const ComboVariationModel& combo : lists.comboVariation) {
            const CatalogueKey key{CatalogueTable::ComboVariations, combo.productId, combo.variationId};
            const std::optional<Json> answer = co_await controller->writeLink(combo);
            tally.answered(key, answer);
            if (self)
                self->setCounts(total, ++stored);
        }
        // Whether the store holds each record is asked of the store, not
        // read from its answers (ProductLoadTally).
        co_await tally.check(*controller);
        // Must come after the check, as the verdict that the store holds everything rests on it.
        mark.ended(tally.whole(), tally.written() > 0);
        // Shows what the store now holds. read catches its own failures, so a failed reading does
        // not turn a finished load into an error.
        if (self)
            co_await read(self, controller, self->m_pageSize);
    } catch (const SqlError& e) {
        // Told by the store's constraint, not its words: a load over records
        // kept from an earlier one, which the cashier can mend.
        alreadyStored = e.isKeyViolation();
        failure = JsonUtil::exceptionText(e);
    } catch (const std::exception& e) {
        failure = JsonUtil::exceptionText(e);
    }
    mark.ended(false, tally.written() > 0);
    if (failure)
        Log::line("❌ Error fetching online data: " + *failure);
    // After an exception the loop has stopped early, and the failure itself is told instead of the
    // missing records.
    const std::string missing = failure ? std::string() : tally.missingText();
    if (!missing.empty())
        Log::line(missing);
    if (self) {
        // Done for success and failure alike. cutLoadChanged follows so that listeners can ask
        // cutLoadNotice again after the mark has been settled.
        self->setLoading(false);
        emit self->cutLoadChanged();
    }
    // The first matching cause is the one the user sees. A failed fetch leaves the lists empty, so
    // no record was written and its error goes first.
    if (fetch.error)
        co_return ScreenOutcome::message("❌ Error fetching online products: " + *fetch.error,
                                         MessageKind::error);
    if (lists.unlisted)
        co_return ScreenOutcome::message(unlistedText(*lists.unlisted), MessageKind::error);
    // Has to be tested before failure: a key violation sets both, and the general branch would
    // show the store's own words instead of this text.
    if (alreadyStored)
        co_return ScreenOutcome::message(alreadyStoredText, MessageKind::error);
    if (failure)
        co_return ScreenOutcome::message("❌ Error fetching online data: " + *failure, MessageKind::error);
    if (!missing.empty())
        co_return ScreenOutcome::message(missing, MessageKind::error);
    co_return ScreenOutcome::done();
}

// An answer of "No access" gives "sent no product list: No access"; without an answer text the
// sentence just ends with a full stop.
std::string ProductApiWidgetState::unlistedText(const std::string& answerText) {
    const std::string told = "❌ The back office sent no product list";
    return answerText.empty() ? told + "." : told + ": " + answerText;
}

QCoro::Task<void> ProductApiWidgetState::empty(QPointer<ProductApiWidgetState> self,
                                               std::shared_ptr<ProductController> controller) {
    if (self)
        self->setLoading(true);
    try {
        TableDeleteService& service = Stores::tableDeleteService();
        // A table the store refuses is logged and the next one still gets its turn, while an
        // exception ends the loop. The lists are read again after each table that was emptied, so
        // the screen follows the deletion step by step.
        for (const char* table :
             {"products", "product_locations", "product_variations", "combo_variations"}) {
            const Json status = co_await service.deleteTable(table);
            if (StoreStatus::isSuccess(status)) {
                Log::line(std::string("✅ All records deleted from ") + table + ".");
                if (self)
                    co_await read(self, controller, self->m_pageSize);
            } else {
                Log::line(std::string("❌ Failed to delete records from ") + table + ". " +
                          status.value("message", ""));
            }
        }
    } catch (const std::exception& e) {
        Log::line("❌ Error deleting product-related tables: " + JsonUtil::exceptionText(e));
    }
    // A refused table brings no reading, so after refusals loading would still be on without this.
    if (self)
        self->setLoading(false);
}

void ProductApiWidgetState::editKitchenId(long long productId, const QString& text) {
    const std::optional<long long> number = plainNumber(text);
    if (!number)
        return;
    // A product without an entry gets an empty one here, which equals no number, so its first edit
    // is written.
    std::optional<long long>& last = m_lastKitchenId[productId];
    if (last == number)
        return;
    // Remembers the number as it is queued. With 4 known, typing "4" writes nothing, and typing
    // "1" then "12" queues both in that order.
    last = number;
    m_kitchenIds->pending.emplace_back(productId, *number);
    // A running drain looks at the queue again after each write and finds the new pair. Starting a
    // second one would let two writes for the same product overtake each other.
    if (!m_kitchenIds->running)
        drain(m_kitchenIds);
}

// Writes one pair at a time in the order they were typed, so the number typed last for a product
// is also written last. The task starts at the call, so running is set before editKitchenId
// returns.
QCoro::Task<void> ProductApiWidgetState::drain(std::shared_ptr<KitchenIdWriter> writer) {
    writer->running = true;
    while (!writer->pending.empty()) {
        // The pair is copied out, since pop_front destroys the queued one, and further edits may
        // be added to the queue during the wait.
        const auto [productId, kitchenId] = writer->pending.front();
        writer->pending.pop_front();
        // Not awaited by anyone: a failure is only logged (the store logs its own refusals).
        try {
            co_await writer->controller->updateKitchenId(productId, kitchenId);
        } catch (const std::exception& e) {
            Log::line("❌ Error updating kitchen id: " + JsonUtil::exceptionText(e));
        }
    }
    // Reached when the queue is empty; a failed write is caught inside the loop and does not keep
    // the later ones from being written.
    writer->running = false;
}
