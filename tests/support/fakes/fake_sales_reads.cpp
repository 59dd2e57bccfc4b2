/*
 * Answers sales reads from public lists in memory, with its own filtering, order and limits. A
 * read first takes its result from the lists and then awaits hold(), which logs the call as text
 * and, while `holding` is set, suspends it on a gate. A held read therefore returns what the lists
 * contained when it was called, even if they change before its release. The two contact writes
 * differ: they log their argument first and settle their outcome after the wait. Releasing opens
 * gates and then runs the event loop, so that resumed code can proceed before the test goes on.
 */
#include "fake_sales_reads.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <cctype>

namespace {

std::string lowerText(std::string text) {
    // The unsigned char parameter matters: tolower() is undefined for negative values, which the
    // bytes of Arabic UTF-8 text have where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool sellable(const ProductModel& product) {
    return !product.isInactive && !product.notForSelling;
}

std::string text(const std::optional<long long>& value) {
    return value ? std::to_string(*value) : "none";
}

} // namespace

// Opened gates stay in m_held, so an index keeps its meaning: after release(0) with three calls
// held, this gives 1 and 2.
std::vector<size_t> FakeSalesReads::waiting() const {
    std::vector<size_t> found;
    for (size_t i = 0; i < m_held.size(); ++i)
        if (!m_held[i].gate->isOpen())
            found.push_back(i);
    return found;
}

void FakeSalesReads::release(size_t index) {
    m_held.at(index).gate->open(1);
    settle();
}

void FakeSalesReads::releaseAll() {
    for (auto& held : m_held)
        held.gate->open(1);
    settle();
}

void FakeSalesReads::drain() {
    // Code resumed by one round may start new reads that are held in turn, so this repeats until
    // nothing waits. The limit of 100 rounds ends it for code that never stops asking.
    for (int round = 0; round < 100 && !waiting().empty(); ++round)
        releaseAll();
    settle();
}

// Runs several passes because handling one event can post others. It takes only what is pending
// and does not wait for later events such as timers.
void FakeSalesReads::settle() {
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QCoro::Task<void> FakeSalesReads::hold(std::string call) {
    // Logged whether or not the call is held, and as a copy, since the text is moved into m_held
    // below.
    calls.push_back(call);
    // Read once per call: clearing `holding` later does not free a call that already waits, which
    // still needs a release.
    if (!holding)
        co_return;
    auto gate = std::make_shared<EventGate>();
    m_held.push_back({std::move(call), gate});
    co_await *gate;
}

std::vector<ProductModel> FakeSalesReads::productsFound(std::optional<long long> limit,
                                                        std::optional<long long> productId) const {
    std::vector<ProductModel> found;
    for (const auto& product : products) {
        if (!sellable(product) || (productId && product.id != *productId))
            continue;
        found.push_back(product);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.name < b.name; });
    // Cut after sorting, so a limit of 2 on the names C, A, B gives A and B.
    if (limit && found.size() > static_cast<size_t>(*limit))
        found.resize(static_cast<size_t>(*limit));
    return found;
}

QCoro::Task<std::vector<ProductModel>> FakeSalesReads::getProducts(std::optional<long long> limit,
                                                                   std::optional<long long> productId) {
    auto found = productsFound(limit, productId);
    co_await hold("getProducts:" + text(limit) + "," + text(productId));
    co_return found;
}

QCoro::Task<std::optional<std::vector<ProductModel>>>
FakeSalesReads::searchProducts(std::optional<long long> categoryId, std::string query, std::stop_token stop) {
    const std::string wanted = lowerText(query);
    std::vector<ProductModel> exact, starting, other;
    for (const auto& product : products) {
        if (!sellable(product) || (categoryId && product.categoryId != *categoryId))
            continue;
        const std::string name = lowerText(product.name);
        const std::string sku = lowerText(product.sku);
        // An empty query is found in any text, so it matches every sellable product in the
        // category.
        if (name.find(wanted) == std::string::npos && sku.find(wanted) == std::string::npos)
            continue;
        // An exact SKU ranks first, then names that begin with the query, then the remaining
        // matches. In the seeded catalogue "shi-2" is an exact match for Shirt, "shi" a starting
        // one and "irt" falls into the last group.
        if (sku == wanted)
            exact.push_back(product);
        else if (name.rfind(wanted, 0) == 0)
            starting.push_back(product);
        else
            other.push_back(product);
    }
    for (auto* group : {&exact, &starting, &other})
        std::stable_sort(group->begin(), group->end(),
                         [](const auto& a, const auto& b) { return a.name < b.name; });
    std::vector<ProductModel> found = exact;
    found.insert(found.end(), starting.begin(), starting.end());
    found.insert(found.end(), other.begin(), other.end());
    // Cut after the groups are joined, so the weakest matches go first: 3 exact, 10 starting and
    // 20 other make 33, and the last 8 of the others are dropped.
    if (found.size() > 25)
        found.resize(25);
    co_await hold("searchProducts:" + text(categoryId) + "," + query);
    // Checked after the wait, so a search stopped while it was held gives no value, which differs
    // from an empty list of matches.
    if (stop.stop_requested()) {
        ++stoppedSearches;
        co_return std::nullopt;
    }
    co_return found;
}

QCoro::Task<CodeMatch> FakeSalesReads::findByCode(std::optional<long long> categoryId, std::string code) {
    const std::string wanted = lowerText(code);
    const auto inScope = [&](const ProductModel& product) {
        return sellable(product) && (!categoryId || product.categoryId == *categoryId);
    };
    CodeMatch match;
    // Collects at most two ids, enough to tell a unique code from an ambiguous one, but not to
    // count the matches.
    for (const auto& product : products)
        if (inScope(product) && lowerText(product.sku) == wanted && match.productIds.size() < 2)
            match.productIds.push_back(product.id);
    // Variations are tried only when no product SKU matched, so a product wins over a variation
    // with the same code. With the seeded data "201" gives variation 21, while "7" gives nothing
    // because its product is inactive.
    if (match.productIds.empty()) {
        for (const auto& variation : variations) {
            const auto product = std::find_if(products.begin(), products.end(), [&](const ProductModel& p) {
                return p.id == variation.productId;
            });
            if (product != products.end() && inScope(*product) && lowerText(variation.subSku) == wanted &&
                match.variationIds.size() < 2)
                match.variationIds.push_back(variation.variationId);
        }
    }
    co_await hold("findByCode:" + text(categoryId) + "," + code);
    co_return match;
}

QCoro::Task<std::vector<VariationModel>> FakeSalesReads::getVariations(std::optional<long long> productId,
                                                                       std::optional<std::string> subSku,
                                                                       std::optional<long long> variationId) {
    std::vector<VariationModel> found;
    for (const auto& variation : variations) {
        // Only the first criterion given counts, in the order variationId, productId, subSku;
        // variationId 21 with productId 1 still finds variation 21 of product 2. Without any
        // criterion the result is empty. The sub-SKU must match in case too, unlike in
        // findByCode().
        if (variationId ? variation.variationId == *variationId
            : productId ? variation.productId == *productId
                        : subSku && variation.subSku == *subSku)
            found.push_back(variation);
    }
    co_await hold("getVariations:" + text(productId) + "," + subSku.value_or("none") + "," +
                  text(variationId));
    co_return found;
}

QCoro::Task<std::optional<VariationEntry>> FakeSalesReads::getVariationEntry(long long variationId,
                                                                            bool withUnits) {
    std::optional<VariationEntry> found;
    const auto variation = std::find_if(variations.begin(), variations.end(),
                                        [variationId](const VariationModel& v) { return v.variationId == variationId; });
    if (variation != variations.end()) {
        found = VariationEntry{*variation, std::nullopt, {}};
        // Finds sellable products only, so the seeded variation 41 of an inactive product comes
        // back without product or units.
        const auto product = productsFound(1, variation->productId);
        if (!product.empty()) {
            found->product = product.front();
            // A unitId of 0 is passed on as unset, for which unitsFound() returns all units.
            if (withUnits)
                found->units = unitsFound(product.front().unitId == 0 ? std::nullopt
                                                                       : std::optional<long long>(product.front().unitId));
        }
    }
    co_await hold("getVariationEntry:" + std::to_string(variationId) + (withUnits ? ",units" : ""));
    co_return found;
}

QCoro::Task<std::vector<VariationModel>>
FakeSalesReads::getFirstVariations(std::vector<long long> productIds) {
    std::vector<VariationModel> found;
    std::string call = "getFirstVariations:";
    // The result follows the order of the ids asked for, and a product without variations is
    // skipped. The list can thus be shorter than productIds, and entries have to be matched by
    // productId, not by position.
    for (const long long id : productIds) {
        // The text ends in a colon only before the first id, so ids 1 and 2 are logged as
        // "getFirstVariations:1,2".
        call += (call.back() == ':' ? "" : ",") + std::to_string(id);
        const auto first = std::find_if(variations.begin(), variations.end(),
                                        [id](const VariationModel& v) { return v.productId == id; });
        if (first != variations.end())
            found.push_back(*first);
    }
    co_await hold(std::move(call));
    co_return found;
}

QCoro::Task<std::vector<TaxonomyModel>> FakeSalesReads::getTaxonomies() {
    auto found = taxonomies;
    co_await hold("getTaxonomies");
    co_return found;
}

std::vector<UnitModel> FakeSalesReads::unitsFound(std::optional<long long> unitId) const {
    std::vector<UnitModel> found;
    // A unit comes together with the units based on it: in the seeded list id 1 gives both Pc and
    // Dz, id 2 only Dz.
    for (const auto& unit : units)
        if (!unitId || unit.id == *unitId || unit.baseUnitId == unitId)
            found.push_back(unit);
    return found;
}

QCoro::Task<std::vector<UnitModel>> FakeSalesReads::getUnits(std::optional<long long> unitId) {
    auto found = unitsFound(unitId);
    co_await hold("getUnits:" + text(unitId));
    co_return found;
}

QCoro::Task<std::vector<TypeOfService>> FakeSalesReads::getTypesOfService() {
    auto found = typesOfService;
    co_await hold("getTypesOfService");
    co_return found;
}

QCoro::Task<std::vector<Contact>> FakeSalesReads::getContacts(std::optional<long long> contactId,
                                                              std::optional<std::string> search) {
    std::vector<Contact> found;
    for (const auto& contact : contacts) {
        // When an id is given, the search text is ignored.
        if (contactId && contact.id != contactId)
            continue;
        // Dropped only if both name and mobile fail to match. The name is compared without regard
        // to case, the mobile number as typed, and a missing number counts as empty text.
        if (!contactId && search && lowerText(contact.name).find(lowerText(*search)) == std::string::npos &&
            contact.mobile.value_or("").find(*search) == std::string::npos)
            continue;
        found.push_back(contact);
    }
    co_await hold("getContacts:" + text(contactId) + "," + search.value_or("none"));
    co_return found;
}

QCoro::Task<Contact> FakeSalesReads::addOnlineContact(Json contact) {
    addedContactMaps.push_back(contact);
    co_await hold("addOnlineContact");
    // An addedContact without an id makes the call fail. It is looked at after the wait, so a test
    // can still choose the outcome while the call is held.
    if (!addedContact.id)
        throw std::runtime_error("Failed to add contact: refused");
    co_return addedContact;
}

QCoro::Task<Json> FakeSalesReads::updateContact(Contact contact) {
    updatedContacts.push_back(contact);
    co_await hold("updateContact");
    // An empty updateError means success; like addedContact, it can be set while the call is held.
    if (!updateError.empty())
        throw std::runtime_error(updateError);
    co_return Json{{"status", "success"}};
}

QCoro::Task<std::vector<WaiterModel>> FakeSalesReads::getWaiters() {
    auto found = waiters;
    co_await hold("getWaiters");
    co_return found;
}

QCoro::Task<std::vector<TableModel>> FakeSalesReads::getTables() {
    auto found = tables;
    co_await hold("getTables");
    co_return found;
}

namespace {

ProductModel product(long long id, std::string name, std::string type, std::string sku, long long category,
                     std::optional<std::string> arabic, bool inactive = false) {
    ProductModel p;
    p.id = id;
    p.name = std::move(name);
    p.type = std::move(type);
    p.sku = std::move(sku);
    p.categoryId = category;
    p.productCustomField1 = std::move(arabic);
    p.isInactive = inactive;
    // Each seeded product is sold in unit 1, which seedSalesCatalogue() defines as Pc.
    p.unitId = 1;
    return p;
}

VariationModel variation(long long productId, long long id, std::string templateName, std::string name,
                         std::string price, std::string subSku) {
    VariationModel v;
    v.productId = productId;
    v.variationId = id;
    v.templateName = std::move(templateName);
    v.variationName = std::move(name);
    v.spIncTax = std::move(price);
    v.subSku = std::move(subSku);
    return v;
}

} // namespace

// Fills the lists with a small catalogue that covers special cases: a product with several
// variations, a combo, a custom field that is not valid base64, and an inactive product that the
// product reads leave out.
void seedSalesCatalogue(FakeSalesReads& reads) {
    // "قهوة" (coffee) as base64 of its UTF-8 bytes.
    reads.products = {product(1, "Coffee", "single", "COF-1", 1, "2YLZh9mI2Kk="),
                      product(2, "Shirt", "variable", "SHI-2", 2, std::nullopt),
                      product(3, "Meal Deal", "combo", "MEAL-3", 1, "!!notbase64"),
                      product(4, "Old Tea", "single", "TEA-4", 1, std::nullopt, true)};
    // The two Size variations of product 2 have a Colour one between them, so code that groups by
    // template name cannot count on neighbours.
    reads.variations = {variation(1, 11, "DUMMY", "DUMMY", "5.50", "123"),
                        variation(2, 21, "Size مقاس", "Small", "20.00", "201"),
                        variation(2, 22, "Colour لون", "Red", "21.00", "202"),
                        variation(2, 23, "Size مقاس", "Large", "22.00", "203"),
                        variation(3, 31, "DUMMY", "DUMMY", "30.00", "301"),
                        variation(4, 41, "DUMMY", "DUMMY", "4.00", "7")};
    TaxonomyModel drinks;
    drinks.id = 1;
    drinks.name = "Drinks مشروبات";
    TaxonomyModel clothes;
    clothes.id = 2;
    clothes.name = "Clothes ملابس";
    reads.taxonomies = {drinks, clothes};
    UnitModel piece;
    piece.id = 1;
    piece.shortName = "Pc";
    UnitModel dozen;
    dozen.id = 2;
    dozen.shortName = "Dz";
    // Based on Pc with a multiplier of 12, so asking for the units of id 1 returns this one as
    // well.
    dozen.baseUnitId = 1;
    dozen.baseUnitMultiplier = 12;
    reads.units = {piece, dozen};
    for (long long id = 1; id <= 4; ++id) {
        TypeOfService type;
        type.id = id;
        // Ids start at 1 and the names at index 0, so id 3 is "Dine In".
        type.name = std::vector<std::string>{"Delivery", "Takeaway", "Dine In",
                                             "Talabat"}[static_cast<size_t>(id - 1)];
        reads.typesOfService.push_back(type);
    }
    Contact walkIn;
    walkIn.id = 1;
    walkIn.name = "Walk-In Customer";
    // Only this contact has a mobile number: a search for "5550" finds it by that number, while
    // "walk" finds the other by name.
    Contact customer;
    customer.id = 2;
    customer.name = "Fatima Al-Thani";
    customer.mobile = "55501234";
    reads.contacts = {walkIn, customer};
}
