/*
 * Holds the entries of the new-product form, keeps its prices and margin in step, and saves the
 * product. _fetchDropdownOptions fills the choice lists; save() checks the fields, builds the JSON
 * body and hands it to runSave, which adds the product on the server and then copies it into the
 * local store. The host decides how the form ends: a dialog emits finished, while a page is
 * replaced by a new route. m_saving spans the whole save, blocking a second one and refusing
 * scanned codes.
 */
#include "state/product/add_product_widget_state.h"

#include "api/product_service.h"
#include "controller/brand_controller.h"
#include "controller/business_location_controller.h"
#include "controller/product_controller.h"
#include "controller/taxonomy_controller.h"
#include "controller/unit_controller.h"
#include "helpers/log.h"
#include "helpers/timers.h"
#include "model/read_rules.h"
#include "shell/route_names.h"
#include "shell/shell_events.h"
#include "state/forms/typed_amount.h"

#include <algorithm>

namespace {

constexpr int messageMs = 3000;

// Empty or unreadable text counts as 0, so the calculations and the body always have a number to
// work with.
double priceOf(const std::string& text) {
    return ReadRules::decimalNumber(text).value_or(0);
}

long long idOf(const std::optional<std::string>& id) {
    return id ? ReadRules::wholeNumber(*id).value_or(0) : 0;
}

} // namespace

AddProductWidgetState::AddProductWidgetState(Host host, std::string initialSku, ShellEvents* shell,
                                             QObject* parent)
    : QObject(parent), m_host(host), m_shell(shell) {
    if (host == Host::dialog)
        sku = std::move(initialSku);
    // Remembers the starting SKU, so a code filled in for the dialog does not count as an edit.
    // For the page host the initialSku argument is not used.
    m_initialSku = sku;
}

// Locations are judged by m_locationsTouched and not by the chosen list, because the dialog
// selects one without the user.
bool AddProductWidgetState::isEdited() const {
    return !name.empty() || sku != m_initialSku || brandId || categoryId || unitId || m_productType ||
           m_locationsTouched || !m_purchasePrice.empty() || !m_margin.empty() || !m_sellingPrice.empty();
}

AddProductWidgetState::Scan AddProductWidgetState::scanArrived(const std::string& code) {
    if (m_saving) {
        // The dialog closes once the save ends; the sales screen then takes the code.
        shell().showMessage("Saving the new product: scan " + code + " again once it is saved.",
                            MessageKind::error, Timers::durations().unknownCodeMessageMs);
        return Scan::refused;
    }
    // An edited form is kept so that a scan cannot discard what was typed; an untouched one lets
    // the code go on.
    return isEdited() ? Scan::kept : Scan::handedOn;
}

const std::vector<ChoiceEntry>& AddProductWidgetState::productTypes() {
    static const std::vector<ChoiceEntry> types{{"single", "Single"}};
    return types;
}

ShellEvents& AddProductWidgetState::shell() const {
    return m_shell ? *m_shell : ShellEvents::installed();
}

QCoro::Task<void> AddProductWidgetState::_fetchDropdownOptions() {
    QPointer<AddProductWidgetState> self(this);
    // The lists are gathered in locals because the form may be destroyed during any of the waits;
    // members are written only after self is tested. Each read has its own try, so a failure
    // leaves that list empty and the next one is still read.
    std::vector<ChoiceEntry> brands, categories, locations, units;
    try {
        BrandController controller;
        for (const BrandModel& brand : co_await controller.getBrands())
            brands.push_back({std::to_string(brand.id), brand.name});
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error loading brands: ") + e.what());
    }
    try {
        BusinessLocationController controller;
        for (const BusinessLocation& location : co_await controller.getBusinessLocations())
            if (location.id)
                locations.push_back({std::to_string(*location.id), location.name});
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error loading business locations: ") + e.what());
    }
    try {
        UnitController controller;
        for (const UnitModel& unit : co_await controller.getUnits())
            units.push_back({std::to_string(unit.id), unit.actualName});
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error loading units: ") + e.what());
    }
    try {
        TaxonomyController controller;
        for (const TaxonomyModel& taxonomy : co_await controller.getTaxonomies())
            categories.push_back({std::to_string(taxonomy.id), taxonomy.name});
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error loading taxonomies: ") + e.what());
    }
    if (!self)
        co_return;
    m_brands = std::move(brands);
    m_categories = std::move(categories);
    m_locations = std::move(locations);
    m_units = std::move(units);
    // Preselects the first location for the dialog. m_locationsTouched stays as it is, so
    // isEdited() does not take this for the user's choice.
    if (m_host == Host::dialog && !m_locations.empty()) {
        m_chosenLocations = {m_locations.front().id};
        emit locationsChanged();
    }
    emit choicesLoaded();
}

void AddProductWidgetState::setProductType(std::optional<std::string> type) {
    m_productType = std::move(type);
    emit productTypeChanged();
}

void AddProductWidgetState::toggleLocation(const std::string& id) {
    // Stays set even when a second toggle restores the earlier choice, so the form counts as
    // edited from here on.
    m_locationsTouched = true;
    const auto it = std::find(m_chosenLocations.begin(), m_chosenLocations.end(), id);
    if (it == m_chosenLocations.end())
        m_chosenLocations.push_back(id);
    else
        m_chosenLocations.erase(it);
    emit locationsChanged();
}

std::string AddProductWidgetState::chosenLocationNames() const {
    std::string names;
    // Names follow the order of choosing. An id without an entry in m_locations is skipped, and
    // since the comma depends on names being non-empty, no stray separator is left.
    for (const std::string& id : m_chosenLocations) {
        const auto it = std::find_if(m_locations.begin(), m_locations.end(),
                                     [&id](const ChoiceEntry& entry) { return entry.id == id; });
        if (it == m_locations.end())
            continue;
        if (!names.empty())
            names += ", ";
        names += it->name;
    }
    return names;
}

void AddProductWidgetState::editPurchasePrice(const std::string& text) {
    m_purchasePrice = text;
    // The price including tax is the typed price formatted again; no tax is added to it.
    m_purchasePriceIncTax = JsonUtil::fixed2(priceOf(text));
    calculateDsp();
    emit pricesChanged();
}

void AddProductWidgetState::editMargin(const std::string& text) {
    m_margin = text;
    calculateDsp();
    emit pricesChanged();
}

// The selling price drives the margin, while the purchase price and the margin drive the selling
// price. The calculate methods write the members directly and not through the edit methods, so one
// edit cannot set off the other in a loop.
void AddProductWidgetState::editSellingPrice(const std::string& text) {
    m_sellingPrice = text;
    calculateMargin();
    emit pricesChanged();
}

void AddProductWidgetState::calculateMargin() {
    const double purchase = priceOf(m_purchasePrice);
    // Guards the division: without a positive purchase price the margin keeps its text. Bought at
    // 80 and sold at 100 gives (100 - 80) / 80 * 100, a margin of 25.
    if (purchase > 0)
        m_margin = JsonUtil::fixed2((priceOf(m_sellingPrice) - purchase) / purchase * 100);
}

void AddProductWidgetState::calculateDsp() {
    const double margin = priceOf(m_margin);
    // A margin that is empty, zero, negative or unreadable leaves the selling price as typed.
    // Otherwise a purchase price of 80 with a margin of 25 gives 80 * 1.25 = 100.
    if (margin > 0)
        m_sellingPrice = JsonUtil::fixed2(priceOf(m_purchasePrice) * (1 + margin / 100));
}

AddProductWidgetState::FieldErrors AddProductWidgetState::check() const {
    FieldErrors errors;
    if (name.empty())
        errors.name = "Please enter product name";
    if (!unitId)
        errors.unit = "Please select unit";
    if (!m_productType)
        errors.productType = "Please enter product type";
    // The prices are on screen, and so checked, only for a single product. A
    // price left empty goes as 0 (the back office may price it later); one
    // typed is a plain number within the ceiling.
    if (showsPrices()) {
        errors.purchasePrice = TypedAmount::problem(m_purchasePrice, TypedAmount::Empty::allowed);
        errors.sellingPrice = TypedAmount::problem(m_sellingPrice, TypedAmount::Empty::allowed);
        // A margin may be negative (sold at a loss) or left out.
        if (!m_margin.empty() && !ReadRules::decimalNumber(m_margin))
            errors.margin = TypedAmount::notANumber;
    }
    return errors;
}

// Turns the entries into the request body. Unit and category go as numbers, 0 when none is chosen,
// while the locations go as id strings. Prices pass through priceOf, so a field left empty is sent
// as 0.
Json AddProductWidgetState::productBody() const {
    Json locations = Json::array();
    for (const std::string& id : m_chosenLocations)
        locations.push_back(id);
    Json body = Json::object();
    body["name"] = name;
    body["sku"] = sku;
    body["barcode_type"] = "C128";
    body["unit_id"] = idOf(unitId);
    body["category_id"] = idOf(categoryId);
    body["product_locations"] = std::move(locations);
    body["enable_stock"] = 1;
    body["product_description"] = "This is Data From windows pos";
    body["expiry_period"] = 12;
    body["expiry_period_type"] = "months";
    body["tax_type"] = "exclusive";
    // save() has already refused a form without a type, so the fallback does not come into play
    // there.
    body["type"] = m_productType.value_or("single");
    body["single_dpp"] = priceOf(m_purchasePrice);
    body["single_dpp_inc_tax"] = priceOf(m_purchasePriceIncTax);
    body["profit_percent"] = priceOf(m_margin);
    body["single_dsp"] = priceOf(m_sellingPrice);
    body["single_dsp_inc_tax"] = priceOf(m_sellingPrice);
    body["submit_type"] = "submit";
    body["created_by"] = 1;
    body["kitchen_id"] = 50;
    return body;
}

// Accepts the id as an integer or as a string made only of digits; "42" is read as a number, while
// "", "-5" and "12a" give nothing. The type is tested before get_ref, which throws on a mismatch.
std::optional<long long> AddProductWidgetState::productIdOf(const Json& answer) {
    const auto it = answer.find("product_id");
    if (it == answer.end())
        return std::nullopt;
    if (it->is_number_integer())
        return it->get<long long>();
    if (!it->is_string())
        return std::nullopt;
    const std::string& text = it->get_ref<const std::string&>();
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return ReadRules::wholeNumber(text);
}

void AddProductWidgetState::setSaving(bool saving) {
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged(saving);
}

QCoro::Task<void> AddProductWidgetState::save() {
    // A second press while the product is on its way would make a second one.
    if (m_saving)
        co_return;
    // Stored and signalled even when nothing is wrong, so marks from an earlier attempt disappear.
    m_errors = check();
    emit fieldErrorsChanged();
    if (m_errors.any()) {
        shell().showMessage("Form is invalid. Please correct the errors.", MessageKind::error, messageMs);
        co_return;
    }
    // Set before the first wait, so a second press meets the flag. The body is built before that
    // wait too, so later typing does not change what is sent.
    setSaving(true);
    Json body = productBody();
    if (m_host == Host::dialog)
        Log::line("Product Data JSON:\n" + body.dump());
    // runSave gets its own copies of what it needs, because the form may be destroyed while the
    // request runs; no member is used after this wait.
    co_await runSave(QPointer<AddProductWidgetState>(this), m_host, std::move(body), m_shell);
}

QCoro::Task<void> AddProductWidgetState::runSave(QPointer<AddProductWidgetState> self, Host host, Json body,
                                                 ShellEvents* shellEvents) {
    ShellEvents& shell = shellEvents ? *shellEvents : ShellEvents::installed();
    std::optional<std::string> failure;
    std::optional<std::string> notStored;
    try {
        ProductService service;
        const Json answer = co_await service.addProduct(std::move(body));
        ProductController controller;
        const DownloadResult copied = co_await controller.getOnlineProducts(productIdOf(answer));
        // An error reported here comes after the server has accepted the product, so it is kept
        // apart from failure and does not hold the form open.
        notStored = copied.error;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // The form stays open with its entries, and clearing the flag allows another try.
    if (failure) {
        shell.showMessage("Error adding product: " + *failure, MessageKind::error, messageMs);
        if (self)
            self->setSaving(false);
        co_return;
    }
    // Cleared before finished is emitted, so that its slots no longer find the form saving. self
    // is tested again below because a slot of savingChanged may have destroyed the form.
    if (self)
        self->setSaving(false);
    // The product exists on the server now: the form leaves either way, so
    // a second save cannot make a duplicate. The dialog closes onto the sale
    // it was opened from, which goes on with the new product in the store.
    if (host == Host::dialog) {
        if (self)
            emit self->finished();
    } else {
        shell.replaceWith(Route{RouteNames::addProductWidget, Json(), {}});
    }
    if (notStored)
        shell.showMessage("Product added on the server, but not stored here: " + *notStored,
                          MessageKind::error, messageMs);
    else
        shell.showMessage("Product added successfully!", MessageKind::success, messageMs);
}
