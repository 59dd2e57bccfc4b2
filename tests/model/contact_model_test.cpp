/*
 * Checks how contacts and address records are read from server JSON. Contact rules are table
 * driven: contactWith changes one key of a minimal contact, and the test compares what toJson
 * writes back or expects JsonKindError. Many contact fields forgive unreadable text by falling
 * back to a default, while the address numbers refuse it. The contact's key order is tied to the
 * contacts table, so a column added there must also be added to toJson in the same place.
 */
#include "database/create_query.h"
#include "model/building_model.h"
#include "model/contact_model.h"
#include "model/street_model.h"
#include "model/zone_model.h"

#include <gtest/gtest.h>

namespace {

// The smallest contact the reader accepts, with one key changed.
Json contactWith(const char* key, const Json& value, bool drop = false) {
    // Only name and created_by are required, so each case differs from a valid contact by a single
    // key.
    Json j = Json::parse(R"({"name": "Walk-in", "created_by": 1})");
    if (drop)
        j.erase(key);
    else
        j[key] = value;
    return j;
}

struct RuleCase {
    const char* key;
    Json input;
    // What toJson must give for the key, in normal form: "2024-01-02 03:04:05" comes back as
    // "2024-01-02T03:04:05.000", a trailing Z is kept, and microseconds are written only when
    // there are some.
    Json written;
};

// Each reading rule, seen through what toJson writes back.
const RuleCase kRuleCases[] = {
    {"balance", "0.00", 0.0},
    {"balance", "15.75", 15.75},
    {"balance", 15.75, 15.75},
    {"balance", nullptr, 0.0},
    {"balance", "n/a", 0.0},
    {"invoice_received", "0.00", 0.0},
    {"invoice_received", "20", 20.0},
    {"credit_limit", nullptr, nullptr},
    {"credit_limit", "1000.0000", 1000.0},
    {"credit_limit", 12.5, 12.5},
    {"credit_limit", "unlimited", nullptr},
    {"sell_due", "12.50", 12.5},
    {"is_default", 1, 1},
    {"is_default", 1.0, 1},
    {"is_default", "1", 0},
    {"is_default", true, 0},
    {"is_export", 0, 0},
    {"dob", "", nullptr},
    {"dob", "1990-05-01", "1990-05-01T00:00:00.000"},
    {"dob", "1990-05-01T10:00:00Z", "1990-05-01T10:00:00.000Z"},
    {"dob", "not a date", nullptr},
    {"created_at", "2024-01-02 03:04:05", "2024-01-02T03:04:05.000"},
    {"updated_at", "2024-01-02T03:04:05.000123", "2024-01-02T03:04:05.000123"},
    {"deleted_at", "soon", nullptr},
    {"id", 12, 12},
    {"mobile", "5551234", "5551234"},
    {"mobile", nullptr, nullptr},
    {"customer_group", Json::parse(R"({"id": 2, "name": "VIP"})"),
     Json::parse(R"({"id": 2, "name": "VIP"})")},
    {"customer_group", "retail", "retail"},
    {"max_transaction_date", "2024-01-01", "2024-01-01"},
};

struct BadCase {
    const char* key;
    Json input;
    // When set, the key is erased and input goes unused.
    bool drop;
};

// Forgiveness covers unreadable text, not another kind: "not a date" passes as null for dob, but
// the number 19900501 is refused. The required fields are tried both missing and null.
const BadCase kBadCases[] = {
    {"created_by", nullptr, true},
    {"created_by", nullptr, false},
    {"created_by", "3", false},
    {"name", nullptr, true},
    {"name", 5, false},
    {"id", "12", false},
    {"business_id", 1.5, false},
    {"mobile", 555, false},
    {"dob", 19900501, false},
    {"created_at", 5, false},
    {"max_transaction_date", 3, false},
};

} // namespace

TEST(ContactModelTest, ReadsByEachRuleAndWritesBack) {
    for (const RuleCase& c : kRuleCases) {
        const Json written = Contact::fromJson(contactWith(c.key, c.input)).toJson();
        EXPECT_EQ(written[c.key], c.written) << c.key << " = " << c.input.dump();
    }
    // Leaving balance out reads the same as null, and a credit_limit that was not given is still
    // written, as null.
    const Json bare = Contact::fromJson(contactWith("balance", nullptr, true)).toJson();
    EXPECT_EQ(bare["balance"], 0.0);
    EXPECT_EQ(bare["credit_limit"], nullptr);
}

TEST(ContactModelTest, RefusesMissingRequiredFieldsAndWrongKinds) {
    for (const BadCase& c : kBadCases)
        EXPECT_THROW(Contact::fromJson(contactWith(c.key, c.input, c.drop)), JsonKindError)
            << c.key << (c.drop ? " dropped" : " = " + c.input.dump());
    EXPECT_THROW(Contact::fromJson(Json::array()), JsonKindError);
}

TEST(ContactModelTest, ToJsonGivesTheTableColumnsFirstThenTheServerFields) {
    const Json j = Contact::fromJson(contactWith("id", 3)).toJson();
    // 57 table columns and 18 server fields. Being an assertion, it also stops the test before the
    // iterator below could run past the end.
    ASSERT_EQ(j.size(), 75u);
    // The first 57 keys are the contacts table's columns, in its order.
    const auto& columns = CreateQuery::find("contacts")->columns;
    ASSERT_EQ(columns.size(), 57u);
    // One iterator runs through both loops, so the server fields must follow the last column
    // directly, with nothing between.
    auto it = j.begin();
    for (const auto& column : columns) {
        EXPECT_EQ(it.key(), column.name);
        ++it;
    }
    const char* const serverOnly[] = {
        "customer_group",        "opening_balance",      "opening_balance_paid", "max_transaction_date",
        "total_ledger_discount", "transaction_date",     "total_purchase",       "purchase_paid",
        "total_purchase_return", "purchase_return_paid", "total_invoice",        "invoice_received",
        "total_sell_return",     "sell_return_paid",     "purchase_due",         "sell_due",
        "purchase_return_due",   "sell_return_due"};
    for (const char* key : serverOnly) {
        EXPECT_EQ(it.key(), key);
        ++it;
    }
    EXPECT_EQ(j["created_by"], 1);
    EXPECT_EQ(j["name"], "Walk-in");
}

// Whole numbers may arrive as text or as integers. Names may be null, which reads as empty, but
// must not be of another kind.
TEST(AddressRecordTest, ReadNumbersFromTheirTextAndNamesStrictly) {
    const Zone zone = Zone::fromJson(
        Json::parse(R"({"zone_number": "56", "zone_name_en": null, "zone_name_ar": "الدفنة"})"));
    EXPECT_EQ(zone.zoneNumber, 56);
    EXPECT_EQ(zone.zoneNameEn, "");
    EXPECT_EQ(zone.zoneNameAr, "الدفنة");
    EXPECT_EQ(
        Street::fromJson(Json::parse(R"({"street_number": 820, "street_name_en": "Corniche"})")).streetNumber,
        820);

    const Building building = Building::fromJson(
        Json::parse(R"({"building_number": "12", "latitude": "25.3", "longitude": 51.53})"));
    EXPECT_EQ(building.buildingNumber, 12);
    EXPECT_DOUBLE_EQ(building.latitude, 25.3);
    EXPECT_DOUBLE_EQ(building.longitude, 51.53);

    // A real is refused even when whole, so 5.0 fails like "5.5", and an absent zone number is
    // refused, not read as 0.
    const char* const badZones[] = {R"({"zone_number": "5.5"})",
                                    R"({"zone_number": 5.0})",
                                    R"({})",
                                    R"({"zone_number": "x1"})",
                                    R"({"zone_number": 5, "zone_name_en": 7})",
                                    R"({"zone_number": 5, "zone_name_ar": ["a"]})"};
    for (const char* bad : badZones)
        EXPECT_THROW(Zone::fromJson(Json::parse(bad)), JsonKindError) << bad;
    EXPECT_THROW(Street::fromJson(Json::parse(R"({"street_name_en": "x"})")), JsonKindError);
    // Both coordinates are required: leaving out the latitude fails although the longitude is
    // there.
    EXPECT_THROW(Building::fromJson(Json::parse(R"({"building_number": 1, "longitude": 51.5})")),
                 JsonKindError);
    // Text is accepted for a coordinate only if it reads as a number; "north" is an error, where a
    // contact's balance would fall back to 0.0.
    EXPECT_THROW(
        Building::fromJson(Json::parse(R"({"building_number": 1, "latitude": "north", "longitude": 1})")),
        JsonKindError);
}
