/*
 * Checks the Purchase reader and writer and the page wrapper that lists come in. The table-driven
 * purchase tests change one key of a complete sample and compare one field, taken out by a small
 * accessor and held as JSON, so numbers, texts and nulls fit one table. Page tests hand
 * PaginatedResponse a converter for single records and check the record count, the total and the
 * order, or that reading fails.
 */
#include "model/paginated_response.h"
#include "model/purchase.h"

#include <gtest/gtest.h>

namespace {
// The amounts are texts here, such as "1200.00", and become numbers in the model.
Json purchase() {
    return Json::parse(R"({
        "id": 17, "document": null, "transaction_date": "2024-05-01 10:00:00", "ref_no": "PO2024/0001",
        "name": "Gulf Supplies", "supplier_business_name": "Gulf Supplies WLL", "status": "received",
        "payment_status": "due", "final_total": "1200.00", "location_name": "Main Shop",
        "pay_term_number": null, "pay_term_type": null, "return_transaction_id": null,
        "amount_paid": "200.0000", "return_paid": null, "return_exists": 0, "amount_return": "0",
        "added_by": "Omar", "supplier_due": "1000.00"
    })");
}

// Takes the base by value, so the changes stay in the copy that is returned.
Json withKey(Json base, const char* key, const Json& value) {
    if (value.is_discarded())
        base.erase(key);
    else
        base[key] = value;
    return base;
}

const Json kMissing = Json(Json::value_t::discarded);
} // namespace

struct PurchaseCase {
    const char* key;
    Json value;
    // Not called when the read is expected to fail, so such cases may name an accessor unrelated
    // to their key, as document does with id.
    std::function<Json(const Purchase&)> field;
    Json expected; // discarded: the reader fails
};

class PurchaseReader : public ::testing::TestWithParam<PurchaseCase> {};

TEST_P(PurchaseReader, ReadsEachFieldByItsRule) {
    const PurchaseCase& c = GetParam();
    const Json input = withKey(purchase(), c.key, c.value);
    if (c.expected.is_discarded()) {
        // Accepts any standard exception, so this does not fix which type each refusal throws.
        EXPECT_THROW(Purchase::fromJson(input), std::exception) << c.key << "=" << c.value.dump();
        return;
    }
    EXPECT_EQ(c.field(Purchase::fromJson(input)), c.expected) << c.key << "=" << c.value.dump();
}

namespace {
Json id(const Purchase& p) {
    return p.id;
}
Json total(const Purchase& p) {
    return p.finalTotal;
}
// orNull turns an empty optional into JSON null, which lets the table expect nullptr for no value.
Json payTerm(const Purchase& p) {
    return JsonUtil::orNull(p.payTermNumber);
}
Json returnPaid(const Purchase& p) {
    return JsonUtil::orNull(p.returnPaid);
}
Json returnExists(const Purchase& p) {
    return p.returnExists;
}
Json refNo(const Purchase& p) {
    return p.refNo;
}
Json payTermType(const Purchase& p) {
    return JsonUtil::orNull(p.payTermType);
}
Json date(const Purchase& p) {
    return p.transactionDate.toIso8601();
}
} // namespace

// id takes 17 or its text but not 17.0. pay_term_number drops what is no whole number, such as
// "30.5", to null. return_paid tells a missing key, null, from unreadable text, 0.0. final_total
// falls back to 0.0, and the comma makes "1,200.00" unreadable, not 1200. return_exists takes "1"
// but not true, and ref_no turns 42 into text.
INSTANTIATE_TEST_SUITE_P(
    Fields, PurchaseReader,
    ::testing::Values(
        PurchaseCase{"id", "17", id, 17}, PurchaseCase{"id", kMissing, id, kMissing},
        PurchaseCase{"id", "abc", id, kMissing}, PurchaseCase{"id", 17.0, id, kMissing},
        PurchaseCase{"transaction_date", kMissing, date, kMissing},
        PurchaseCase{"transaction_date", "2024-05-01T10:00:00", date, "2024-05-01T10:00:00.000"},
        PurchaseCase{"document", 5, id, kMissing}, PurchaseCase{"final_total", "1,200.00", total, 0.0},
        PurchaseCase{"final_total", 1200, total, 1200.0},
        PurchaseCase{"final_total", "1200.00", total, 1200.0}, PurchaseCase{"final_total", "", total, 0.0},
        PurchaseCase{"final_total", kMissing, total, 0.0}, PurchaseCase{"pay_term_number", "30", payTerm, 30},
        PurchaseCase{"pay_term_number", 30.0, payTerm, nullptr},
        PurchaseCase{"pay_term_number", "30.5", payTerm, nullptr},
        PurchaseCase{"pay_term_number", kMissing, payTerm, nullptr},
        PurchaseCase{"return_paid", kMissing, returnPaid, nullptr},
        PurchaseCase{"return_paid", "abc", returnPaid, 0.0},
        PurchaseCase{"return_paid", "12.5", returnPaid, 12.5},
        PurchaseCase{"return_exists", true, returnExists, 0},
        PurchaseCase{"return_exists", "1", returnExists, 1},
        PurchaseCase{"return_exists", kMissing, returnExists, 0}, PurchaseCase{"ref_no", kMissing, refNo, ""},
        PurchaseCase{"ref_no", 42, refNo, "42"},
        PurchaseCase{"pay_term_type", "months", payTermType, "months"}));

TEST(PurchaseWriter, WritesTheNineteenKeys) {
    const Json out = Purchase::fromJson(purchase()).toJson();
    std::vector<std::string> keys;
    for (auto it = out.begin(); it != out.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "id", "document", "transaction_date", "ref_no", "name", "supplier_business_name",
                        "status", "payment_status", "final_total", "location_name", "pay_term_number",
                        "pay_term_type", "return_transaction_id", "amount_paid", "return_paid",
                        "return_exists", "amount_return", "added_by", "supplier_due"}));
    EXPECT_EQ(out["transaction_date"], "2024-05-01T10:00:00.000");
    // The text "1000.00" is written back as a number, so the output differs from the input in
    // kind.
    EXPECT_EQ(out["supplier_due"], 1000.0);
}

struct PageCase {
    const char* json;
    long long total; // -1: the reader fails
    size_t records;
};

class PageReader : public ::testing::TestWithParam<PageCase> {};

TEST_P(PageReader, ReadsRecordsAndTotal) {
    const Json page = Json::parse(GetParam().json);
    // at throws on a missing v and on a value that is no object, so the last two failing pages
    // need the converter's exception to reach the caller.
    const auto convert = [](const Json& j) { return j.at("v").get<int>(); };
    if (GetParam().total < 0) {
        EXPECT_THROW(PaginatedResponse<int>::fromJson(page, convert), std::exception) << GetParam().json;
        return;
    }
    const auto result = PaginatedResponse<int>::fromJson(page, convert);
    EXPECT_EQ(result.total, GetParam().total);
    EXPECT_EQ(result.data.size(), GetParam().records);
}

// total comes from meta and not from the record count: twelve with no records is fine, and without
// meta it is 0. A text last_page fails the page even when total is good.
INSTANTIATE_TEST_SUITE_P(
    Pages, PageReader,
    ::testing::Values(PageCase{R"({"data":[{"v":1},{"v":2}],"meta":{"total":40,"current_page":2}})", 40, 2},
                      PageCase{R"({"data":[{"v":1}]})", 0, 1},
                      PageCase{R"({"data":[],"meta":{"total":12}})", 12, 0},
                      PageCase{R"({"data":[],"meta":{"total":"12"}})", -1, 0},
                      PageCase{R"({"data":[],"meta":{"total":3,"last_page":"2"}})", -1, 0},
                      PageCase{R"({"data":{"v":1}})", -1, 0}, PageCase{R"({"meta":{"total":1}})", -1, 0},
                      PageCase{R"({"data":[{"v":1},5]})", -1, 0}, PageCase{R"({"data":[{"x":1}]})", -1, 0}));

TEST(PageReader, KeepsTheServerOrder) {
    const Json page = Json::parse(R"({"data":[)" + purchase().dump() + "," +
                                  withKey(purchase(), "id", 18).dump() + R"(],"meta":{"total":2}})");
    const auto result = PaginatedResponse<Purchase>::fromJson(page, &Purchase::fromJson);
    ASSERT_EQ(result.data.size(), 2u);
    EXPECT_EQ(result.data[0].id, 17);
    EXPECT_EQ(result.data[1].id, 18);
}
