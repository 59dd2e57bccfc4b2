/*
 * Holds the sample sales and the tables of expected results for checking the sell stores. The
 * small builders turn pairs of variation and quantity into full lines, as models or as JSON, with
 * fixed values in the other fields. The case tables put inputs beside expected outcomes, with
 * separate columns where the local and the SQL Server store differ. Each table is built once, on
 * first use, and shared read-only.
 */
#include "sell_store_cases.h"

namespace SellStoreCases {

ProductSellModel line(long long variationId, double quantity, std::string description) {
    ProductSellModel l;
    // Keeps the two ids different, so a store that mixes them up is noticed: variation 7 belongs
    // to product 1007.
    l.productId = variationId + 1000;
    l.productType = "single";
    l.productUnitId = 1;
    l.quantity = quantity;
    l.subUnitId = 1;
    l.taxId = "";
    l.unitPrice = 2.5;
    l.unitPriceIncTax = 2.5;
    l.variationId = variationId;
    l.discountType = "fixed";
    l.lineDiscountType = "fixed";
    l.enableStock = true;
    // An empty text leaves the description as the model starts it, rather than setting it to an
    // empty one.
    if (!description.empty())
        l.description = description;
    return l;
}

SellModel sale(std::vector<ProductSellModel> lines, std::vector<PaymentModel> payments) {
    SellModel s;
    s.invoiceNo = "W00001";
    s.contactId = 1;
    s.discountType = "fixed";
    // Fixed, not added up from the lines or payments: a single line of 2 at 2.5 still gives a sale
    // of 40.
    s.finalTotal = 40;
    s.locationId = 2;
    s.status = "final";
    s.typesOfServiceId = 2;
    s.packingCharge = 1.5;
    s.products = std::move(lines);
    s.payments = std::move(payments);
    return s;
}

// Keeps the order and never merges: {{7, 1.0}, {7, 2.0}} gives two lines of variation 7, which the
// reconcile cases with a repeated variation depend on.
std::vector<ProductSellModel> linesOf(const Lines& lines) {
    std::vector<ProductSellModel> out;
    for (auto [variationId, quantity] : lines)
        out.push_back(line(variationId, quantity));
    return out;
}

std::vector<Json> lineMaps(const Lines& lines, const std::string& description) {
    std::vector<Json> out;
    for (auto [variationId, quantity] : lines)
        out.push_back(line(variationId, quantity, description).toJson());
    return out;
}

// With "X12" set and "A0042" newest, the local store keeps the A and counts 42 + 1 to "A00043",
// while the server gives "W00043". After "W1A23" the local store falls back to its setting and
// gives "Q00007", while the server counts 23 + 1 to "W00024". Five digits are a minimum, so 99999
// grows to 100000.
const std::vector<NumberCase>& numberCases() {
    // The SQL Server store always numbers "W" + the newest trailing digits + 1;
    // the local one keeps the newest prefix and falls back to the setting.
    static const std::vector<NumberCase> cases{
        {"FirstSaleUnset", std::nullopt, {}, false, "W00001", false, "W00001", false},
        {"SecondSale", std::nullopt, {"W00001"}, false, "W00002", false, "W00002", false},
        {"CarriesOver", std::nullopt, {"W00009"}, false, "W00010", false, "W00010", false},
        {"GrowsPastFiveDigits", std::nullopt, {"W99999"}, false, "W100000", false, "W100000", false},
        {"NewestWithoutDigitsRestarts", "W00001", {"W00005", "ABC"}, false, "W00001", false, "W00001", false},
        {"SettingIsPadded", "W1", {}, false, "W00001", false, "W00001", false},
        {"SettingLosesLeadingZeros", "INV0000012", {}, false, "INV00012", false, "W00001", false},
        {"NewestPrefixWins", "X12", {"A0042"}, false, "A00043", false, "W00043", false},
        {"UnmatchedSettingGivesW1", "12345", {}, false, "W00001", false, "W00001", false},
        {"DigitInPrefixDoesNotMatch", "Q7", {"W1A23"}, false, "Q00007", false, "W00024", false},
        {"DeletedNewestStillCounts",
         std::nullopt,
         {"W00003", "W00004"},
         true,
         "W00005",
         false,
         "W00005",
         false},
        {"NullNewest", "Q7", {nullptr}, false, "Q7", true, "W00001", false},
        {"HugeNewest", "Q7", {"W99999999999999999999"}, false, "Q7", true, "W00001", true},
    };
    return cases;
}

const std::vector<ReconcileCase>& reconcileCases() {
    static const std::vector<ReconcileCase> cases{
        {"RemovedUpdatedAdded",
         {{7, 2.0}, {9, 1.0}},
         {{9, 3.0}, {11, 1.0}},
         {{9, 3.0}, {11, 1.0}},
         Json{{"7", 2.0}, {"9", 1.0}},
         0},
        {"Unchanged",
         {{7, 1.0}, {9, 2.0}},
         {{7, 1.0}, {9, 2.0}},
         {{7, 1.0}, {9, 2.0}},
         Json{{"7", 1.0}, {"9", 2.0}},
         2},
        {"SameVariationTwiceKeepsBothQuantities",
         {{7, 1.0}, {7, 2.0}},
         {{7, 5.0}, {7, 6.0}},
         {{7, 5.0}, {7, 6.0}},
         Json{{"7", 3.0}},
         2},
        {"SameVariationTwiceLosesOne",
         {{7, 1.0}, {9, 1.0}, {7, 2.0}},
         {{9, 1.0}, {7, 4.0}},
         {{7, 4.0}, {9, 1.0}},
         Json{{"7", 3.0}, {"9", 1.0}},
         2},
        {"VariationAddedAgain", {{7, 1.0}}, {{7, 1.0}, {7, 2.0}}, {{7, 1.0}, {7, 2.0}}, Json{{"7", 1.0}}, 1},
        {"NewVariationTwice",
         {{7, 1.0}},
         {{7, 1.0}, {8, 1.0}, {8, 2.0}},
         {{7, 1.0}, {8, 1.0}, {8, 2.0}},
         Json{{"7", 1.0}},
         1},
        {"EverythingRemoved", {{7, 1.0}, {9, 1.0}}, {}, {}, Json{{"7", 1.0}, {"9", 1.0}}, 0},
        {"NothingStoredBefore", {}, {{5, 1.0}}, {{5, 1.0}}, Json::object(), 0},
    };
    return cases;
}

const std::vector<StatusCase>& statusCases() {
    // A discarded value is none of JSON's own types, so is_discarded() tells it from the null
    // case.
    const Json absent(Json::value_t::discarded);
    // Blank, null or absent falls back to the second value. A number does not: 5 gives null even
    // with "final" beside it, and so does a fallback that is itself a number.
    static const std::vector<StatusCase> cases{{"ordered", "final", "ordered"}, {"   ", "final", "final"},
                                               {nullptr, "final", "final"},     {absent, "final", "final"},
                                               {5, "final", nullptr},           {"", 3, nullptr}};
    return cases;
}

const std::vector<ListSeed>& listSeeds() {
    // The first and fifth seeds are equal, so only their place in the list tells them apart.
    static const std::vector<ListSeed> seeds{{1, 0, false}, {1, 0, true},  {0, 1, false},
                                             {1, 1, false}, {1, 0, false}, {0, 0, false}};
    return seeds;
}

const std::vector<ShippingCase>& shippingCases() {
    // The order matters, as each expected state builds on the case before. The third gives no
    // status and still expects "shipped" from the second, and the last two expect "delivered" and
    // 6 to stay as the fourth left them.
    static const std::vector<ShippingCase> cases{
        {std::nullopt, "512", std::nullopt, false, false, "final", 0},
        {std::nullopt, "512", "shipped", true, true, "shipped", 0},
        {4, "512", std::nullopt, true, true, "shipped", 4},
        {6, "512", "delivered", true, true, "delivered", 6},
        // No sale has that id: the SQL Server store answers once the statement ran.
        {6, "513", "cancelled", false, true, "delivered", 6},
        {6, "512 OR 1=1", "cancelled", false, false, "delivered", 6},
    };
    return cases;
}

} // namespace SellStoreCases
