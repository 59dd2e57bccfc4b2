/*
 * Holds the purchase form while it is filled in and sends it as one purchase. open() starts the
 * supplier, location and payment method loads; a product search yields suggestions, and a picked
 * one becomes a line of the table. Changes to the lines pass through recalculateNetTotal(), which
 * also resets the amount paid. _submitPurchase() runs the form checks, then the typed cells'
 * checks, and only then builds the body. The loads, searches and pickers wait on other work, so
 * they check that the screen still exists before they touch it.
 */
#include "state/purchase/add_purchase_screen_state.h"

#include "api/product_service.h"
#include "api/purchase_service.h"
#include "controller/business_location_controller.h"
#include "controller/contact_controller.h"
#include "controller/payment_method_controller.h"
#include "helpers/clock.h"
#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "model/read_rules.h"
#include "state/pickers/date_time_picker.h"
#include "shell/route_names.h"
#include "shell/shell_events.h"
#include "state/forms/typed_amount.h"

#include <QString>

#include <algorithm>

namespace {

// Both dates of the body use this form; a picked 5 March 2024 goes out as "03/05/2024 00:00".
const char* dateTimePattern = "MM/dd/yyyy HH:mm";

// The value's text read as a decimal number; 0 when absent or no number.
double decimalOf(const Json& object, const char* key) {
    const Json* value = ReadRules::present(object, key);
    if (!value || value->is_null())
        return 0;
    return ReadRules::decimalNumber(ReadRules::textForm(value)).value_or(0);
}

// A missing key and a value of another kind both give null, so callers need one test. The pointer
// leads into the given object and is good only as long as that object lives.
const Json* listAt(const Json& object, const char* key) {
    const Json* value = ReadRules::present(object, key);
    return value && value->is_array() ? value : nullptr;
}

std::string lowered(const std::string& text) {
    return QString::fromStdString(text).toLower().toStdString();
}

// A price cell's text without its "QR" prefix.
std::string priceText(const std::string& cell) {
    QString text = QString::fromStdString(cell);
    text.remove(QStringLiteral("QR"));
    return text.trimmed().toStdString();
}

// "QR 12.50" reads as 12.5. A text that is no number reads as 0, which is why the typed text is
// kept beside the number and checked before a purchase is sent.
double cellPrice(const std::string& cell) {
    return ReadRules::decimalNumber(priceText(cell)).value_or(0);
}

std::optional<std::string> cellProblem(const std::optional<std::string>& typed, TypedAmount::Kind kind) {
    // No typed text means the user has not edited the cell, so there is nothing to refuse. Once
    // edited, an emptied cell is refused. Only amounts lose the "QR" prefix; in a quantity it
    // stays and is judged as typed.
    if (!typed)
        return std::nullopt;
    return TypedAmount::problem(kind == TypedAmount::Kind::amount ? priceText(*typed) : *typed,
                                TypedAmount::Empty::refused, kind);
}

DateTime midnightOf(const QDate& date) {
    return DateTime::fromLocal(date.year(), date.month(), date.day());
}

} // namespace

std::string PurchaseSuggestion::subtitle() const {
    return "QR " + JsonUtil::numberText(unitPrice) + " • " + sku;
}

std::string PurchaseSuggestion::stockText() const {
    return "Stock: " + (stock ? JsonUtil::numberText(*stock) : std::string("0"));
}

const std::vector<std::string>& AddPurchaseScreenState::statuses() {
    static const std::vector<std::string> all{"Pending", "Received", "Cancelled"};
    return all;
}

// Both dates start at the same moment. The second copies the first, so m_purchaseDate has to be
// declared before m_paidOn in the class.
AddPurchaseScreenState::AddPurchaseScreenState(ShellEvents* shell, DateTimePicker* picker, QObject* parent)
    : QObject(parent), m_shell(shell), m_picker(picker), m_purchaseDate(Clock::localNow()),
      m_paidOn(m_purchaseDate) {}

ShellEvents& AddPurchaseScreenState::shell() const {
    return m_shell ? *m_shell : ShellEvents::installed();
}

// The three loads are started and not waited for, so their answers may come in any order and none
// may count on another's result. Each reports its own failure.
void AddPurchaseScreenState::open() {
    fetchSuppliers();
    _loadBusinessLocations();
    _loadPaymentMethods();
}

QCoro::Task<void> AddPurchaseScreenState::fetchSuppliers() {
    QPointer<AddPurchaseScreenState> self(this);
    std::optional<std::string> failure;
    std::vector<Contact> suppliers;
    try {
        // The new list is collected in a local and replaces the old one only after success, so a
        // failed reload keeps the suppliers already listed.
        ContactController controller;
        suppliers = (co_await controller.fetchOnlineContacts("supplier")).data;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // The shell events may belong to whoever made the screen: once the screen
    // is gone, so may they, and its suppliers concern no one.
    if (!self)
        co_return;
    if (failure) {
        shell().showMessage("Failed to load contacts: " + *failure, MessageKind::error);
        co_return;
    }
    m_suppliers = std::move(suppliers);
    emit suppliersChanged();
}

std::string AddPurchaseScreenState::supplierEntry(const Contact& supplier) {
    if (supplier.supplierBusinessName && !supplier.supplierBusinessName->empty())
        return supplier.name + " - " + *supplier.supplierBusinessName;
    return supplier.name;
}

QCoro::Task<void> AddPurchaseScreenState::_loadBusinessLocations() {
    QPointer<AddPurchaseScreenState> self(this);
    try {
        BusinessLocationController controller;
        std::vector<BusinessLocation> locations = co_await controller.getBusinessLocations();
        if (!self)
            co_return;
        m_locations = std::move(locations);
        emit locationsChanged();
        std::optional<long long> chosen = Settings::instance().getInt(SettingsKeys::selectedLocationId);
        const bool known =
            chosen && std::any_of(m_locations.begin(), m_locations.end(),
                                  [&chosen](const BusinessLocation& l) { return l.id == chosen; });
        // A stored choice is kept if the server still lists it. With locations 3 and 7 and a
        // stored 9, location 3 is chosen and written to the settings. An empty list changes
        // nothing in the settings, and the stored id, if there is one, stays chosen.
        if (!m_locations.empty() && !known) {
            chosen = m_locations.front().id;
            if (chosen)
                Settings::instance().setInt(SettingsKeys::selectedLocationId, *chosen);
        }
        m_chosenLocationId = chosen;
        // Sent a second time because the first signal went out before the choice was set.
        emit locationsChanged();
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error loading business locations: ") + e.what());
    }
}

void AddPurchaseScreenState::chooseLocation(long long id) {
    // Takes effect only while no location is chosen; after that, calls change neither the form nor
    // the settings.
    if (m_chosenLocationId)
        return;
    Settings::instance().setInt(SettingsKeys::selectedLocationId, id);
    m_chosenLocationId = id;
    emit locationsChanged();
}

QCoro::Task<void> AddPurchaseScreenState::_loadPaymentMethods() {
    QPointer<AddPurchaseScreenState> self(this);
    // The location is not known yet when this starts, so every method is listed.
    const std::optional<long long> location = m_chosenLocationId;
    try {
        PaymentMethodController controller;
        std::vector<PaymentMethod> methods = co_await controller.getPaymentMethods(location);
        if (!self)
            co_return;
        m_paymentMethods = std::move(methods);
        // The first method is preselected, so a payment has a method without the user choosing
        // one. An empty list leaves the choice as it was.
        if (!m_paymentMethods.empty())
            m_chosenPaymentMethodId = m_paymentMethods.front().id;
        emit paymentMethodsChanged();
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error loading payment methods: ") + e.what());
    }
}

QCoro::Task<void> AddPurchaseScreenState::pickPurchaseDate() {
    QPointer<AddPurchaseScreenState> self(this);
    DateTimePicker* picker = m_picker ? m_picker : &DateTimePicker::installed();
    const std::optional<QDate> picked =
        co_await picker->pickDate(m_purchaseDate.toQDateTime().date(), QDate(2000, 1, 1), QDate(2101, 1, 1));
    // No date means the picker was left without a choice, and the old date stays.
    if (!self || !picked)
        co_return;
    // The picker gives a day only, so the time of day the form opened with is replaced by 00:00.
    m_purchaseDate = midnightOf(*picked);
    emit datesChanged();
}

QCoro::Task<void> AddPurchaseScreenState::pickPaidOnDate() {
    QPointer<AddPurchaseScreenState> self(this);
    DateTimePicker* picker = m_picker ? m_picker : &DateTimePicker::installed();
    const std::optional<QDate> picked =
        co_await picker->pickDate(m_paidOn.toQDateTime().date(), QDate(2000, 1, 1), QDate(2101, 1, 1));
    if (!self || !picked)
        co_return;
    m_paidOn = midnightOf(*picked);
    emit datesChanged();
}

// The text is kept as typed, readable or not; checkTypedFields() judges it when the purchase is
// submitted.
void AddPurchaseScreenState::setAmountText(const std::string& text) {
    m_amountText = text;
    emit totalsChanged();
}

double AddPurchaseScreenState::amountPaid() const {
    return ReadRules::decimalNumber(m_amountText).value_or(0);
}

// A net total of 150 with "50" paid shows "QR 100.00". An empty or unreadable amount counts as 0,
// so the whole total is due, and paying more than the total gives a negative figure.
std::string AddPurchaseScreenState::dueAmountText() const {
    return "QR " + JsonUtil::fixed2(m_netTotal - amountPaid());
}

std::string AddPurchaseScreenState::totalItemsText() const {
    return std::to_string(m_lines.size());
}

// Flattens products, their variation groups and the groups' variations into one suggestion per
// variation: a product with one group of three variations gives three. An answer without a "data"
// list throws, which searchProducts() logs while it keeps the old suggestions. Malformed entries
// further down are skipped, so one bad product does not cost the others.
std::vector<PurchaseSuggestion> AddPurchaseScreenState::suggestionsOf(const Json& answer) {
    std::vector<PurchaseSuggestion> results;
    const Json* data = listAt(answer, "data");
    if (!data)
        throw JsonKindError("key 'data' is no list");
    for (const Json& product : *data) {
        if (!product.is_object())
            continue;
        const Json* groups = listAt(product, "product_variations");
        if (!groups)
            continue;
        const long long productId = ReadRules::wholeNumberOrZero(product, "id");
        const std::string productName = ReadRules::textOrEmpty(product, "name");
        for (const Json& group : *groups) {
            if (!group.is_object())
                continue;
            const Json* variations = listAt(group, "variations");
            if (!variations)
                continue;
            // A variation in a dummy group goes by the product's name alone; otherwise its own
            // name is added, as in "Shirt - Red".
            const bool dummy = ReadRules::flag(group, "is_dummy");
            for (const Json& variation : *variations) {
                if (!variation.is_object())
                    continue;
                PurchaseSuggestion result;
                result.productId = productId;
                result.variationId = ReadRules::wholeNumberOrZero(variation, "id");
                result.name =
                    dummy ? productName : productName + " - " + ReadRules::textOrEmpty(variation, "name");
                result.sku = ReadRules::textOrEmpty(variation, "sub_sku");
                // Stock comes from the first entry of the details. Without a usable entry it stays
                // unset, which stockText() shows as 0.
                const Json* details = listAt(variation, "variation_location_details");
                if (details && !details->empty() && (*details)[0].is_object())
                    result.stock = decimalOf((*details)[0], "qty_available");
                result.unitPrice = decimalOf(variation, "default_purchase_price");
                result.sellingPrice = decimalOf(variation, "sell_price_inc_tax");
                results.push_back(std::move(result));
            }
        }
    }
    return results;
}

QCoro::Task<void> AddPurchaseScreenState::searchProducts(std::string text) {
    QPointer<AddPurchaseScreenState> self(this);
    m_searchText = text;
    // The serial goes up before the length test, so a text that has become too short also outdates
    // a search still on its way. If "sug" took serial 4 and "suga" serial 5, the answer to "sug"
    // is dropped however late it comes.
    const long long serial = ++m_searchSerial;
    // Measured on the QString because std::string would count UTF-8 bytes: "é" is two bytes there
    // but one character here.
    if (QString::fromStdString(text).size() < 3) {
        m_suggestions.clear();
        m_showSuggestions = false;
        emit suggestionsChanged();
        co_return;
    }
    std::vector<PurchaseSuggestion> results;
    try {
        ProductService service;
        results = suggestionsOf(co_await service.fetchProductsRaw(text));
    } catch (const std::exception& e) {
        // Not shown: the suggestions stay as they were.
        Log::line(std::string("Product search failed: ") + e.what());
        co_return;
    }
    // A newer search, a pick or a short text came since: this answer is stale.
    if (!self || serial != m_searchSerial)
        co_return;
    m_suggestions = std::move(results);
    m_showSuggestions = true;
    emit suggestionsChanged();
}

void AddPurchaseScreenState::addProductToTable(const PurchaseSuggestion& suggestion) {
    // Lines are matched by variation, so two variations of one product get a line each, while
    // picking the same variation again raises its quantity.
    const auto it = std::find_if(m_lines.begin(), m_lines.end(), [&suggestion](const PurchaseLine& line) {
        return line.variationId == suggestion.variationId;
    });
    long long key = 0;
    bool added = false;
    if (it != m_lines.end()) {
        it->quantity += 1;
        // The quantity now comes from the program, so the old typed text and its error no longer
        // apply. A cell holding "abc" counted as 0; after the pick it is 1 and passes the check.
        it->typedQuantity.reset();
        it->quantityError.reset();
        key = it->key;
    } else {
        PurchaseLine line;
        // The key comes from a counter and not from the position in the list, so it still names
        // the same line after others are removed.
        line.key = m_nextKey++;
        line.productId = suggestion.productId;
        line.variationId = suggestion.variationId;
        line.name = suggestion.name;
        line.sellingPrice = suggestion.sellingPrice;
        key = line.key;
        m_lines.push_back(std::move(line));
        added = true;
    }
    m_searchText.clear();
    // Outdates a search still running, whose answer would otherwise reopen the suggestions after
    // the pick.
    ++m_searchSerial;
    m_suggestions.clear();
    m_showSuggestions = false;
    emit searchCleared();
    emit suggestionsChanged();
    // The table learns of the line first; the recalculation below then sends the signals for the
    // amount and the totals.
    if (added)
        emit lineAdded(key);
    else
        emit lineRefreshed(key);
    recalculateNetTotal();
}

const PurchaseLine* AddPurchaseScreenState::line(long long key) const {
    const auto it = std::find_if(m_lines.begin(), m_lines.end(),
                                 [key](const PurchaseLine& line) { return line.key == key; });
    return it == m_lines.end() ? nullptr : &*it;
}

PurchaseLine* AddPurchaseScreenState::findLine(long long key) {
    // Reuses the const search. The cast is allowed because this object is not const here. The
    // pointer holds only until a line is added or removed.
    return const_cast<PurchaseLine*>(std::as_const(*this).line(key));
}

void AddPurchaseScreenState::editQuantity(long long key, const std::string& text) {
    if (PurchaseLine* line = findLine(key)) {
        // The number feeds the total and the body, the text feeds the check. "abc" counts as 0 at
        // once, with no message until the purchase is submitted.
        line->quantity = TypedAmount::wholeQuantity(text).value_or(0);
        line->typedQuantity = text;
        recalculateNetTotal();
    }
}

void AddPurchaseScreenState::editUnitPrice(long long key, const std::string& text) {
    if (PurchaseLine* line = findLine(key)) {
        line->unitPrice = cellPrice(text);
        line->typedUnitPrice = text;
        recalculateNetTotal();
    }
}

void AddPurchaseScreenState::editSellingPrice(long long key, const std::string& text) {
    if (PurchaseLine* line = findLine(key)) {
        line->sellingPrice = cellPrice(text);
        line->typedSellingPrice = text;
        recalculateNetTotal();
    }
}

void AddPurchaseScreenState::removeLine(long long key) {
    const auto it = std::find_if(m_lines.begin(), m_lines.end(),
                                 [key](const PurchaseLine& line) { return line.key == key; });
    if (it == m_lines.end())
        return;
    m_lines.erase(it);
    // Sent after the line has left the list, so a receiver asking line() for this key gets null.
    emit lineRemoved(key);
    recalculateNetTotal();
}

// Lines of 3 × 2.50 and 1 × 10 give 17.5, and the amount paid becomes "17.50". The amount is
// overwritten on each call, so a part payment has to be typed after the last change to the lines.
// A line without a unit price adds nothing.
void AddPurchaseScreenState::recalculateNetTotal() {
    double total = 0.0;
    for (const PurchaseLine& line : m_lines)
        total += static_cast<double>(line.quantity) * line.unitPrice.value_or(0);
    m_netTotal = total;
    m_amountText = JsonUtil::fixed2(total);
    emit amountReplaced();
    emit totalsChanged();
}

QCoro::Task<bool> AddPurchaseScreenState::saveSupplier() {
    // False means no request was made: a required text is empty or a save is already running. Once
    // a request has been made the result is true even if the server refused it, and the message
    // tells the two apart.
    if (supplierName.empty() || supplierMobile.empty() || m_supplierSaving)
        co_return false;
    QPointer<AddPurchaseScreenState> self(this);
    ShellEvents& events = shell();
    Json contact = Json::object();
    contact["first_name"] = QString::fromStdString(supplierName).trimmed().toStdString();
    contact["type"] = "supplier";
    contact["mobile"] = QString::fromStdString(supplierMobile).trimmed().toStdString();
    contact["supplier_business_name"] = QString::fromStdString(supplierBusinessName).trimmed().toStdString();
    m_supplierSaving = true;
    std::optional<std::string> failure;
    try {
        ContactController controller;
        co_await controller.addOnlineContact(std::move(contact));
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (self)
        self->m_supplierSaving = false;
    if (failure) {
        events.showMessage("Failed to add supplier: " + *failure, MessageKind::error);
        co_return true;
    }
    // The new supplier is not added to the list here; the reload brings it with the id the server
    // gave it.
    if (self)
        self->fetchSuppliers();
    events.showMessage("Supplier added successfully", MessageKind::success);
    co_return true;
}

// Only the first failure is reported, so the order of the tests decides which message the user
// sees when several things are missing.
std::optional<std::string> AddPurchaseScreenState::firstFailedCheck() const {
    if (!m_chosenSupplier)
        return "Please select a supplier";
    if (m_lines.empty())
        return "Please add at least one product";
    if (!m_chosenLocationId)
        return "Please select a business location";
    if (!m_status)
        return "Please select a purchase status";
    return std::nullopt;
}

bool AddPurchaseScreenState::checkTypedFields() {
    using TypedAmount::Kind;
    bool passed = true;
    for (PurchaseLine& line : m_lines) {
        // Every line is checked even after one has failed, so all wrong cells show their message
        // at once. Assigning the result also clears the error of a cell that has since been
        // corrected.
        line.quantityError = cellProblem(line.typedQuantity, Kind::quantity);
        line.unitPriceError = cellProblem(line.typedUnitPrice, Kind::amount);
        line.sellingPriceError = cellProblem(line.typedSellingPrice, Kind::amount);
        passed = passed && !line.quantityError && !line.unitPriceError && !line.sellingPriceError;
    }
    // An empty amount is a purchase not paid yet.
    m_amountError = TypedAmount::problem(m_amountText, TypedAmount::Empty::allowed);
    emit fieldErrorsChanged();
    return passed && !m_amountError;
}

Json AddPurchaseScreenState::purchaseBody() const {
    // Stands in when no listed method matches the choice, for instance after a failed load: the
    // payment then goes with an empty method and account 0.
    PaymentMethod method;
    method.id = 0;
    method.name = "";
    method.label = "";
    method.accountId = 0;
    const auto found =
        std::find_if(m_paymentMethods.begin(), m_paymentMethods.end(), [this](const PaymentMethod& m) {
            return m_chosenPaymentMethodId && m.id == m_chosenPaymentMethodId;
        });
    if (found != m_paymentMethods.end())
        method = *found;

    Json purchases = Json::array();
    for (const PurchaseLine& line : m_lines) {
        // The form knows no discount or tax per line, so the same price fills all three purchase
        // price fields and the discount and tax are 0.
        const double price = line.unitPrice.value_or(0);
        Json entry = Json::object();
        entry["product_id"] = line.productId;
        entry["variation_id"] = line.variationId;
        entry["quantity"] = line.quantity;
        entry["purchase_price"] = price;
        entry["pp_without_discount"] = price;
        entry["discount_percent"] = 0.0;
        entry["purchase_price_inc_tax"] = price;
        entry["default_sell_price"] = line.sellingPrice;
        entry["item_tax"] = 0.0;
        entry["purchase_line_tax_id"] = nullptr;
        purchases.push_back(std::move(entry));
    }
    // Goes through the two-decimal text so that the total sent equals the one shown: a sum of
    // 0.30000000000000004 becomes "0.30" and is sent as 0.3.
    const double total = ReadRules::decimalNumber(JsonUtil::fixed2(m_netTotal)).value_or(0);
    Json payment = Json::object();
    payment["amount"] = amountPaid();
    payment["method"] = method.name;
    payment["account_id"] = method.accountId;
    payment["paid_on"] = m_paidOn.format(dateTimePattern);

    Json body = Json::object();
    // The 0 here and the one for the location keep the body buildable on an unfinished form;
    // _submitPurchase() stops earlier when either is missing.
    body["contact_id"] = m_chosenSupplier ? m_chosenSupplier->id.value_or(0) : 0;
    body["ref_no"] = referenceNumber;
    body["transaction_date"] = m_purchaseDate.format(dateTimePattern);
    body["status"] = lowered(m_status.value_or(""));
    body["location_id"] = m_chosenLocationId.value_or(0);
    body["final_total"] = total;
    body["total_before_tax"] = total;
    body["discount_type"] = "fixed";
    body["discount_amount"] = 0.0;
    body["tax_amount"] = 0.0;
    body["shipping_charges"] = 0.0;
    body["purchases"] = std::move(purchases);
    // The payments go as a list, and this form sends exactly one entry, even when the amount paid
    // is 0.
    body["payment"] = Json::array({std::move(payment)});
    return body;
}

QCoro::Task<void> AddPurchaseScreenState::_submitPurchase() {
    // A press while the purchase is on its way would send a second one.
    if (m_saving)
        co_return;
    ShellEvents& events = shell();
    // The missing choices are tested before the typed cells, so cell errors are not refreshed
    // until supplier, lines, location and status are all there.
    if (const std::optional<std::string> failed = firstFailedCheck()) {
        events.showMessage(*failed, MessageKind::error);
        co_return;
    }
    if (!checkTypedFields()) {
        events.showMessage("Form is invalid. Please correct the errors.", MessageKind::error);
        co_return;
    }
    QPointer<AddPurchaseScreenState> self(this);
    // Set only after the checks have passed, so a refused press does not block the next one.
    m_saving = true;
    emit savingChanged(true);
    std::optional<std::string> failure;
    try {
        PurchaseService service;
        // The body is built before the wait begins, so edits made while the request is on its way
        // are not part of it.
        co_await service.createPurchase(purchaseBody());
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // Released after success and failure alike; otherwise the form could not be submitted again.
    // The messages below use the reference taken at the start, since the screen may be gone by
    // now.
    if (self) {
        self->m_saving = false;
        emit self->savingChanged(false);
    }
    if (failure) {
        Log::line("the purchase error was " + *failure);
        events.showMessage("Failed to create purchase: " + *failure, MessageKind::error);
        co_return;
    }
    events.showMessage("Purchase created successfully!", MessageKind::success);
    events.goTo(Route{RouteNames::purchaseManagementPage, Json(), {}});
}
