/*
 * Searches products, opens one product's purchase lines in a popup and saves the edited rows.
 * loadProducts shows the first rows and sets m_ready; until then filterProducts only parks the
 * text. A search with a single match, or openStockPopup, runs open, which fills m_rows and the ids
 * that saveChanges later sends. After a successful open m_popupBusy stays set until popupClosed,
 * so without that call no further popup opens. The coroutines hold a QPointer and test it after a
 * wait before touching state, since the screen may be gone.
 */
#include "state/stock/stock_screen_state.h"

#include "api/stock_service.h"
#include "helpers/clock.h"
#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "model/read_rules.h"
#include "state/pickers/date_time_picker.h"
#include "state/forms/typed_amount.h"

#include <QString>

#include <stdexcept>
#include <utility>

namespace {

constexpr size_t shownLimit = 5;

// Missing and null both become empty text; a number goes through textForm, so the row's field can
// be edited as text.
std::string textOrEmpty(const Json& line, const char* key) {
    const auto it = line.find(key);
    if (it == line.end() || it->is_null())
        return {};
    return it->is_string() ? it->get<std::string>() : ReadRules::textForm(&*it);
}

// The way back from textOrEmpty: an emptied field is sent as null, not as "".
Json textOrNull(const std::string& text) {
    return text.empty() ? Json(nullptr) : Json(text);
}

} // namespace

StockScreenState::StockScreenState(QObject* parent) : QObject(parent) {}

std::string StockScreenState::quantityText(const Json& quantity) {
    if (quantity.is_null())
        return {};
    if (quantity.is_string())
        return quantity.get<std::string>();
    return ReadRules::textForm(&quantity);
}

QCoro::Task<void> StockScreenState::fetchProducts() {
    return loadProducts(this, &m_productController);
}

QCoro::Task<void> StockScreenState::loadProducts(QPointer<StockScreenState> self,
                                                 ProductController* products) {
    self->setLoading(true);
    // Five rows, so the screen opens in the same time whatever the
    // catalogue's size; a text typed meanwhile is searched once they are in.
    try {
        std::vector<ProductModel> first = co_await products->getProductCards(long(shownLimit));
        if (!self)
            co_return;
        // A text typed during the load makes these rows pointless, as the search below replaces
        // them.
        if (!self->m_pendingFilter) {
            self->m_shown = std::move(first);
            emit self->shownProductsChanged();
        }
    } catch (const std::exception& e) {
        Log::line(std::string("Error fetching products: ") + e.what());
    }
    if (!self)
        co_return;
    // Also reached after a failed load, so typing still searches. Only the latest parked text is
    // kept: "co" then "cola" typed before this point leads to one search, for "cola".
    self->setLoading(false);
    self->m_ready = true;
    if (const auto typed = std::exchange(self->m_pendingFilter, std::nullopt))
        co_await self->filterProducts(*typed);
}

QCoro::Task<void> StockScreenState::filterProducts(const std::string& text) {
    if (!m_ready) {
        m_pendingFilter = text;
        return []() -> QCoro::Task<void> { co_return; }();
    }
    // The serial is raised at the call, before any waiting: "a" gets 1 and "ab" gets 2, so when
    // the answer to 1 comes in late, m_searches is 2 and that answer is dropped.
    return search(this, &m_productController, text, ++m_searches);
}

QCoro::Task<void> StockScreenState::search(QPointer<StockScreenState> self, ProductController* products,
                                           std::string text, unsigned long long serial) {
    // One row beyond the cards tells whether exactly one product matches.
    std::vector<ProductModel> found;
    try {
        found = co_await products->getProductCards(long(shownLimit + 1), text);
    } catch (const std::exception& e) {
        Log::line(std::string("Error fetching products: ") + e.what());
    }
    // Keys come faster than answers: only the last text's answer is shown.
    if (!self || serial != self->m_searches)
        co_return;
    // Judged on the untrimmed result; 6 rows are then cut to 5 for display. After a failed query
    // found is empty, so the list is cleared and no popup opens.
    const bool single = !text.empty() && found.size() == 1;
    if (found.size() > shownLimit)
        found.resize(shownLimit);
    self->m_shown = std::move(found);
    emit self->shownProductsChanged();
    if (single && !self->m_popupBusy)
        autoOpen(self, self->m_shown.front());
}

// search does not wait for this task, so no caller receives the outcome; a message is kept in
// m_told and signalled instead.
QCoro::Task<void> StockScreenState::autoOpen(QPointer<StockScreenState> self, ProductModel product) {
    const ScreenOutcome outcome = co_await open(self, &self->m_productController, std::move(product));
    if (self && !outcome.isDone()) {
        self->m_told = outcome;
        emit self->toldChanged();
    }
}

// Not a coroutine itself, so the busy test runs at the call. open sets the flag before its first
// wait, and a second request during the load ends as done() with no effect.
QCoro::Task<ScreenOutcome> StockScreenState::openStockPopup(ProductModel product) {
    if (m_popupBusy)
        return []() -> QCoro::Task<ScreenOutcome> { co_return ScreenOutcome::done(); }();
    return open(this, &m_productController, std::move(product));
}

QCoro::Task<ScreenOutcome> StockScreenState::open(QPointer<StockScreenState> self,
                                                  ProductController* products, ProductModel product) {
    self->m_popupBusy = true;
    const std::optional<long long> location = Settings::instance().getInt(SettingsKeys::selectedLocationId);
    if (!location) {
        self->m_popupBusy = false;
        co_return ScreenOutcome::message("No business location is selected", MessageKind::error);
    }
    // fetchPurchaseData: only this location's lines are shown and sent.
    self->setLoading(true);
    std::vector<Json> lines;
    std::string failure;
    try {
        StockService service;
        for (Json& line : co_await service.fetchPurchaseStocks(product.id))
            if (ReadRules::wholeNumberOf(line.value("location_id", Json())) == *location)
                lines.push_back(std::move(line));
    } catch (const std::exception& e) {
        Log::line(std::string("Error fetching stock data: ") + e.what());
        failure = JsonUtil::exceptionText(e);
    }
    if (!self)
        co_return ScreenOutcome::done();
    self->m_lines = lines;
    self->setLoading(false);
    if (!failure.empty()) {
        // A popup over a partial set would put it over the server's on save.
        self->m_popupBusy = false;
        co_return ScreenOutcome::message("Failed to load stock data: " + failure, MessageKind::error);
    }
    // A failed query is only logged here: variations stays empty, and the check below reports it
    // like a product without variations.
    std::vector<VariationModel> variations;
    try {
        variations = co_await products->getVariations(product.id);
    } catch (const std::exception& e) {
        Log::line(std::string("Error fetching variations: ") + e.what());
    }
    if (!self)
        co_return ScreenOutcome::done();
    if (variations.empty()) {
        self->m_popupBusy = false;
        co_return ScreenOutcome::message(
            "No variation of " + product.name + " is stored; load the products again", MessageKind::error);
    }
    // Kept for saveChanges, so the rows are saved to the location they were loaded for even if the
    // selected location changes while the popup is open.
    self->m_productId = product.id;
    self->m_variationId = variations.front().variationId;
    self->m_locationId = *location;
    self->m_rows.clear();
    for (const Json& line : self->m_lines)
        self->m_rows.push_back({quantityText(line.value("quantity", Json())),
                                textOrEmpty(line, "purchase_price"), textOrEmpty(line, "exp_date"),
                                textOrEmpty(line, "purchase_line_note"),
                                line.value("purchase_line_id", Json())});
    emit self->popupReady();
    co_return ScreenOutcome::done();
}

void StockScreenState::popupClosed() {
    m_popupBusy = false;
}

void StockScreenState::addNewEntry() {
    Json line = Json::object();
    for (const char* key : StockService::lineKeys)
        line[key] = nullptr;
    m_lines.push_back(std::move(line));
    // The null purchaseLineId marks the row as new: saveChanges allows it an empty quantity and
    // sends the null id along.
    m_rows.push_back({});
    emit rowsChanged();
}

QCoro::Task<void> StockScreenState::pickExpiryDate(int row) {
    QPointer<StockScreenState> self(this);
    const QDate today = Clock::localNow().toQDateTime().date();
    const std::optional<QDate> date =
        co_await DateTimePicker::installed().pickDate(today, QDate(2000, 1, 1), QDate(2101, 1, 1));
    // The row index is tested only after the wait, as the rows may have changed while the picker
    // was open; a cancelled picker gives no date.
    if (!self || !date || row < 0 || row >= int(self->m_rows.size()))
        co_return;
    self->m_rows[size_t(row)].expDate = date->toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    emit self->rowsChanged();
}

QCoro::Task<ScreenOutcome> StockScreenState::saveChanges() {
    if (m_saving)
        return []() -> QCoro::Task<ScreenOutcome> { co_return ScreenOutcome::done(); }();
    using TypedAmount::Empty;
    bool refused = false;
    for (Row& row : m_rows) {
        // A loaded line must keep a quantity, since an empty one would otherwise go out as 0
        // through value_or(0) below.
        const Empty empty = row.purchaseLineId.is_null() ? Empty::allowed : Empty::refused;
        row.quantityError = TypedAmount::problem(row.quantity, empty, TypedAmount::Kind::quantity);
        row.unitCostError = TypedAmount::problem(row.unitCost, Empty::allowed);
        refused = refused || row.quantityError || row.unitCostError;
    }
    // Signalled also when all rows pass, which clears errors left from an earlier attempt. The
    // loop checks every row before refusing, so all errors appear together.
    emit rowsChanged();
    if (refused)
        return []() -> QCoro::Task<ScreenOutcome> {
            co_return ScreenOutcome::message("Form is invalid. Please correct the errors.",
                                             MessageKind::error);
        }();
    const std::string today = Clock::localNow().format("yyyy-MM-dd");
    Json entries = Json::array();
    for (const Row& row : m_rows) {
        Json entry = Json::object();
        // The check let only whole numbers through; an empty added row is 0.
        entry["quantity"] = TypedAmount::wholeQuantity(row.quantity).value_or(0);
        // The price goes out as typed, empty text included, unlike the date and note, which become
        // null.
        entry["purchase_price"] = row.unitCost;
        entry["exp_date"] = textOrNull(row.expDate);
        entry["lot_number"] = nullptr;
        entry["purchase_line_note"] = textOrNull(row.note);
        entry["transaction_date"] = today;
        entry["purchase_line_id"] = row.purchaseLineId;
        entries.push_back(std::move(entry));
    }
    Json stocks = Json::object();
    // The ids become text keys: location 3 and variation 17 with two rows give {"3": {"17": [row,
    // row]}}.
    stocks[std::to_string(m_locationId)][std::to_string(m_variationId)] = std::move(entries);
    return save(this, m_productId, std::move(stocks));
}

QCoro::Task<ScreenOutcome> StockScreenState::save(QPointer<StockScreenState> self, long long productId,
                                                  Json stocks) {
    self->setSaving(true);
    ScreenOutcome outcome = ScreenOutcome::done();
    bool saved = false;
    try {
        StockService service;
        co_await service.saveProductStock(productId, std::move(stocks));
        Log::line("✅ Stock data saved successfully!");
        saved = true;
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error saving stock data: ") + e.what());
        outcome = ScreenOutcome::message("Failed to save stock data: " + JsonUtil::exceptionText(e),
                                         MessageKind::error);
    }
    // Saving is switched off before popupSaved, so a slot on that signal is not blocked by
    // m_saving. A failure sends no popupSaved and leaves m_rows as they are for another try.
    if (self) {
        self->setSaving(false);
        if (saved)
            emit self->popupSaved();
    }
    co_return outcome;
}

void StockScreenState::setLoading(bool loading) {
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged(loading);
}

void StockScreenState::setSaving(bool saving) {
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged(saving);
}
