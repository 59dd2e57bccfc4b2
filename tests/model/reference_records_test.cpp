/*
 * Checks how the reference records turn JSON into C++ objects and back. A typical check takes a
 * valid fixture, changes one key, runs the record's reader and then looks at the fields, at the
 * JSON written back, or at whether the reader threw. A table from kind name to stored functions
 * lets one parameterised test cover records of different C++ types, while tests of a single record
 * call fromJson and toJson directly. The case tables spell out the rules for each kind, so a
 * change in what a reader accepts or a writer emits usually needs a changed row.
 */
#include "model/brand_model.h"
#include "model/business_location_model.h"
#include "model/expense_category_model.h"
#include "model/location_price_group_model.h"
#include "model/payment_method_model.h"
#include "model/reference_fixtures.h"
#include "model/table_model.h"
#include "model/taxonomy_model.h"
#include "model/type_of_service_model.h"
#include "model/unit_model.h"
#include "model/waiter_model.h"
#include "model/warranty_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace F = ReferenceFixtures;

namespace {
// Each kind's fixture and its reader; the writer where the record has one.
struct Kind {
    // Called again for each case, so a change made for one case can't leak into the next.
    std::function<Json()> fixture;
    // Drops the record it builds; all a caller learns is whether the reader threw.
    std::function<void(const Json&)> read;
    // Calling it while empty throws std::bad_function_call, so a kind without a writer can't be
    // given a key-order row.
    std::function<Json(const Json&)> roundTrip; // fromJson then toJson; empty when no writer
};

// Binds the record type R inside lambdas, so that records of different types can sit in one map.
// Passing writer = false leaves roundTrip empty even if R has a toJson.
template <typename R> Kind kind(std::function<Json()> fixture, bool writer = true) {
    Kind k{fixture, [](const Json& j) { R::fromJson(j); }, {}};
    // Decided at compile time, so a record without toJson still compiles: the branch that calls it
    // is thrown away. The check uses a const R, so a toJson that is not const counts as no writer.
    if constexpr (requires(const R& r) { r.toJson(); }) {
        if (writer)
            k.roundTrip = [](const Json& j) { return R::fromJson(j).toJson(); };
    }
    return k;
}

// Built on the first call and shared by reference afterwards. The lambdas around the fixtures are
// needed because a default argument is not part of a function's type: F::waiter itself wants a
// long long and would not fit std::function<Json()>. Test rows refer to these names, and at()
// throws on a name that is not here.
const std::map<std::string, Kind>& kinds() {
    static const std::map<std::string, Kind> all{
        {"waiter", kind<WaiterModel>([] { return F::waiter(); })},
        {"location", kind<BusinessLocation>([] { return F::businessLocation(); })},
        {"payment", kind<PaymentMethod>([] { return F::paymentMethod(); })},
        {"expense", kind<ExpenseCategory>([] { return F::expenseCategory(); })},
        {"table", kind<TableModel>([] { return F::table(); })},
        {"service", kind<TypeOfService>([] { return F::typeOfService(); })},
        {"taxonomy", kind<TaxonomyModel>([] { return F::taxonomy(); })},
        {"unit", kind<UnitModel>([] { return F::unit(); })},
        {"brand", kind<BrandModel>([] { return F::brand(); })},
        {"warranty", kind<WarrantyModel>([] { return F::warranty(); })},
        {"price", kind<LocationPriceGroup>([] { return F::locationPriceGroup(); })},
    };
    return all;
}

// Marker that tells with() to delete the key, which differs from setting it to null. It is an
// ordinary JSON string, so no case can use this exact text as a real field value.
const Json kRemove = "<remove>";

// Takes base by value, so the caller's object stays as it was. An existing key keeps its place and
// gets the new value, and a key the fixture lacks, such as sub_categories, is added. Erasing a key
// that is absent does nothing.
Json with(Json base, const std::string& key, const Json& value) {
    if (value == kRemove)
        base.erase(key);
    else
        base[key] = value;
    return base;
}

// Gives the keys in iteration order. The order checks rely on Json keeping insertion order; with a
// sorted object type, "business_id" would come before "id" and they would fail.
std::vector<std::string> keysOf(const Json& j) {
    std::vector<std::string> out;
    for (auto it = j.begin(); it != j.end(); ++it)
        out.push_back(it.key());
    return out;
}
} // namespace

// ---- Which values a reader accepts: one table across the kinds ----

struct AcceptCase {
    // Must be one of the names in kinds().
    const char* kind;
    const char* key;
    // The C++ type of the literal picks the JSON type, and that is often the point of a row: "7"
    // is text while 7 is a number, and nullptr is a null that is present in the object.
    Json value; // kRemove drops the key
    bool accepted;
};

class ReaderAcceptance : public ::testing::TestWithParam<AcceptCase> {};

// Changes one key of a valid fixture, so a throw can be put down to that key. The kind lookup and
// the edit stand outside the expectations: a mistyped kind name then fails the test and can't pass
// as a rejected input.
TEST_P(ReaderAcceptance, RequiredKeysAndKindsAreChecked) {
    const AcceptCase& c = GetParam();
    const Kind& k = kinds().at(c.kind);
    const Json input = with(k.fixture(), c.key, c.value);
    // Any std::exception counts as a rejection, so a reader may throw its own error or let one
    // from the JSON library through. The changed input is printed on failure, since the case
    // number alone says little.
    if (c.accepted)
        EXPECT_NO_THROW(k.read(input)) << input.dump();
    else
        EXPECT_THROW(k.read(input), std::exception) << input.dump();
}

// Rules differ between kinds, so a row can't be copied from one to another. A missing id is
// rejected for a waiter but accepted for a location, expense or service. The text "abc" is
// rejected as a packing_charge or cmmsn_percent but accepted as a base_unit_multiplier, where it
// reads as no value. A table's created_at may be unreadable text but not a number. An entry of
// sub_categories must itself be a complete taxonomy, so both 1 and an empty object are rejected.
INSTANTIATE_TEST_SUITE_P(
    Records, ReaderAcceptance,
    ::testing::Values(
        AcceptCase{"waiter", "id", kRemove, false}, AcceptCase{"waiter", "id", "7", false},
        AcceptCase{"waiter", "id", nullptr, false}, AcceptCase{"waiter", "surname", 5, false},
        AcceptCase{"waiter", "language", kRemove, true}, AcceptCase{"waiter", "language", 1, false},
        AcceptCase{"waiter", "cmmsn_percent", kRemove, false},
        AcceptCase{"waiter", "cmmsn_percent", "abc", false}, AcceptCase{"waiter", "cmmsn_percent", 7, true},
        AcceptCase{"waiter", "max_sales_discount_percent", kRemove, true},
        AcceptCase{"waiter", "max_sales_discount_percent", "ten", false},
        AcceptCase{"waiter", "available_at", "not a date", false},
        AcceptCase{"waiter", "created_at", kRemove, false},
        AcceptCase{"waiter", "created_at", 20240101, false}, AcceptCase{"waiter", "created_at", "", false},
        AcceptCase{"waiter", "bank_details", Json{{"bank", "QNB"}}, false},
        AcceptCase{"waiter", "bank_details", "[1,2]", false},
        AcceptCase{"waiter", "bank_details", "{broken", false},
        AcceptCase{"waiter", "bank_details", kRemove, true}, AcceptCase{"waiter", "allow_login", "yes", true},
        AcceptCase{"location", "id", kRemove, true}, AcceptCase{"location", "location_id", 1, false},
        AcceptCase{"location", "name", kRemove, false}, AcceptCase{"location", "created_at", kRemove, true},
        AcceptCase{"location", "created_at", "31/12/2024", false},
        AcceptCase{"location", "printer_id", "2", false},
        AcceptCase{"payment", "business_location_id", "1", false}, AcceptCase{"payment", "name", 5, false},
        AcceptCase{"payment", "account_id", true, true},
        AcceptCase{"payment", "account_id", Json::array(), true}, AcceptCase{"expense", "name", 5, false},
        AcceptCase{"expense", "code", 5, false}, AcceptCase{"expense", "id", kRemove, true},
        AcceptCase{"table", "location_id", kRemove, false},
        AcceptCase{"table", "created_at", "not a date", true}, AcceptCase{"table", "created_at", 5, false},
        AcceptCase{"table", "deleted_at", "not a date", false},
        AcceptCase{"service", "packing_charge", "abc", false},
        AcceptCase{"service", "packing_charge", true, false},
        AcceptCase{"service", "packing_charge", kRemove, true},
        AcceptCase{"service", "packing_charge_type", kRemove, false},
        AcceptCase{"service", "created_at", kRemove, false}, AcceptCase{"service", "id", kRemove, true},
        AcceptCase{"taxonomy", "parent_id", nullptr, false},
        AcceptCase{"taxonomy", "sub_categories", "x", false},
        AcceptCase{"taxonomy", "sub_categories", Json::array({1}), false},
        AcceptCase{"taxonomy", "sub_categories", Json::array({Json::object()}), false},
        AcceptCase{"unit", "allow_decimal", true, false},
        AcceptCase{"unit", "base_unit_multiplier", "abc", true},
        AcceptCase{"unit", "deleted_at", kRemove, true}, AcceptCase{"brand", "description", 5, false},
        AcceptCase{"brand", "created_by", kRemove, false},
        AcceptCase{"warranty", "created_at", kRemove, false}, AcceptCase{"warranty", "updated_at", 5, false},
        AcceptCase{"warranty", "created_at", "any text", true},
        AcceptCase{"warranty", "duration_display", kRemove, false}, AcceptCase{"price", "price", "25", false},
        AcceptCase{"price", "service_id", kRemove, false}));

// ---- Writers give the keys in their order and read back to the same map ----

struct KeyOrderCase {
    const char* kind;
    // The complete list in order: an extra, missing or moved key fails the comparison.
    std::vector<std::string> keys;
};

class WriterKeys : public ::testing::TestWithParam<KeyOrderCase> {};

// Uses each kind's plain fixture, nulls included, so it also shows that a field without a value is
// still written as a key.
TEST_P(WriterKeys, WritesEveryKeyInOrderAndReadsBack) {
    const Kind& k = kinds().at(GetParam().kind);
    // The first pass may change how a value is spelled, so the result is not compared with the
    // fixture: a service's packing_charge goes in as "2.5000" and comes out as "2.5". From then on
    // the form has to be stable, which the second pass checks.
    const Json written = k.roundTrip(k.fixture());
    EXPECT_EQ(keysOf(written), GetParam().keys);
    // What the writer gives, the reader takes again unchanged.
    EXPECT_EQ(k.roundTrip(written), written);
}

// Two lists differ from their fixtures: location has no accounting_default_map, which the writer
// drops, and taxonomy ends with sub_categories, which the writer adds even when there are none. A
// "price" row would fail on the second pass, because that writer gives price as text and its
// reader takes only a number.
INSTANTIATE_TEST_SUITE_P(
    Records, WriterKeys,
    ::testing::Values(
        KeyOrderCase{"waiter",
                     {"id",
                      "user_type",
                      "surname",
                      "first_name",
                      "last_name",
                      "username",
                      "email",
                      "language",
                      "contact_no",
                      "address",
                      "business_id",
                      "available_at",
                      "paused_at",
                      "max_sales_discount_percent",
                      "allow_login",
                      "status",
                      "is_enable_service_staff_pin",
                      "service_staff_pin",
                      "crm_contact_id",
                      "is_cmmsn_agnt",
                      "cmmsn_percent",
                      "selected_contacts",
                      "dob",
                      "gender",
                      "marital_status",
                      "blood_group",
                      "contact_number",
                      "alt_number",
                      "family_number",
                      "fb_link",
                      "twitter_link",
                      "social_media_1",
                      "social_media_2",
                      "permanent_address",
                      "current_address",
                      "guardian_name",
                      "custom_field_1",
                      "custom_field_2",
                      "custom_field_3",
                      "custom_field_4",
                      "bank_details",
                      "id_proof_name",
                      "id_proof_number",
                      "deleted_at",
                      "created_at",
                      "updated_at"}},
        KeyOrderCase{"location",
                     {"id",
                      "business_id",
                      "location_id",
                      "name",
                      "landmark",
                      "country",
                      "state",
                      "city",
                      "zip_code",
                      "invoice_scheme_id",
                      "sale_invoice_scheme_id",
                      "invoice_layout_id",
                      "sale_invoice_layout_id",
                      "selling_price_group_id",
                      "print_receipt_on_invoice",
                      "receipt_printer_type",
                      "printer_id",
                      "mobile",
                      "alternate_number",
                      "email",
                      "website",
                      "featured_products",
                      "is_active",
                      "custom_field1",
                      "custom_field2",
                      "custom_field3",
                      "custom_field4",
                      "deleted_at",
                      "created_at",
                      "updated_at"}},
        KeyOrderCase{"payment", {"id", "business_location_id", "name", "label", "account_id"}},
        KeyOrderCase{"expense", {"id", "name", "code"}},
        KeyOrderCase{"table",
                     {"id", "business_id", "location_id", "name", "description", "created_by", "deleted_at",
                      "created_at", "updated_at"}},
        KeyOrderCase{"service",
                     {"id", "name", "description", "business_id", "packing_charge", "packing_charge_type",
                      "enable_custom_fields", "created_at", "updated_at"}},
        KeyOrderCase{"taxonomy",
                     {"id", "name", "business_id", "short_code", "parent_id", "created_by", "category_type",
                      "description", "slug", "deleted_at", "created_at", "updated_at", "sub_categories"}},
        KeyOrderCase{"unit",
                     {"id", "business_id", "actual_name", "short_name", "allow_decimal", "base_unit_id",
                      "base_unit_multiplier", "created_by", "created_at", "updated_at", "deleted_at"}},
        KeyOrderCase{"brand",
                     {"id", "business_id", "name", "description", "created_by", "created_at", "updated_at",
                      "deleted_at"}}));

// ---- Flags: true only for the number 1, written back as 1 or 0 ----

struct FlagCase {
    // May also be kRemove, to cover a record that lacks the flag.
    Json value;
    bool expected;
};

class FlagRule : public ::testing::TestWithParam<FlagCase> {};

// Runs each value through one flag in three records, checking the field and the written form, so
// these readers can't drift apart. An unusual value must give false and must not throw.
TEST_P(FlagRule, OnlyTheNumberOneIsTrue) {
    const FlagCase& c = GetParam();
    const int written = c.expected ? 1 : 0;

    const WaiterModel w = WaiterModel::fromJson(with(F::waiter(), "allow_login", c.value));
    EXPECT_EQ(w.allowLogin, c.expected);
    EXPECT_EQ(w.toJson()["allow_login"], written);

    const BusinessLocation b = BusinessLocation::fromJson(with(F::businessLocation(), "is_active", c.value));
    EXPECT_EQ(b.isActive, c.expected);
    EXPECT_EQ(b.toJson()["is_active"], written);

    const TypeOfService s =
        TypeOfService::fromJson(with(F::typeOfService(), "enable_custom_fields", c.value));
    EXPECT_EQ(s.enableCustomFields, c.expected);
    EXPECT_EQ(s.toJson()["enable_custom_fields"], written);
}

// 1.0 counts because JSON numbers compare by value, whether stored as whole or floating. The
// boolean true and the text "1" are not numbers, so both read as false, and so does 2: the rule is
// "equals 1", not "is non-zero".
INSTANTIATE_TEST_SUITE_P(Values, FlagRule,
                         ::testing::Values(FlagCase{1, true}, FlagCase{1.0, true}, FlagCase{true, false},
                                           FlagCase{"1", false}, FlagCase{2, false}, FlagCase{0, false},
                                           FlagCase{nullptr, false}, FlagCase{kRemove, false}));

// ---- Numbers read from their text form ----

struct NumberCase {
    // Only a label for the failure message; the field under test is chosen by read.
    const char* what;
    // Returns an optional double so that whole-number, decimal and optional fields all fit one
    // table.
    std::function<std::optional<double>(const Json&)> read;
    Json value;
    // nullopt means that the reader accepted the input but holds no value, which is different from
    // zero and from a throw.
    std::optional<double> expected;
};

class NumberRules : public ::testing::TestWithParam<NumberCase> {};

// Compares doubles exactly, which works because the expected values, such as 2.5, 0.5 and -15,
// have exact binary forms. A new row with a value like 0.1 would depend on how the text is parsed.
TEST_P(NumberRules, ReadTheTextForm) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(c.read(c.value), c.expected) << c.what << " " << c.value.dump();
}

namespace {
// The field is a whole number, so it is cast to fit the shared signature.
std::optional<double> accountId(const Json& v) {
    return double(PaymentMethod::fromJson(with(F::paymentMethod(), "account_id", v)).accountId);
}
std::optional<double> packingCharge(const Json& v) {
    return TypeOfService::fromJson(with(F::typeOfService(), "packing_charge", v)).packingCharge;
}
// The one reader here where unreadable text gives no value; the plain fixture already holds null
// for this key.
std::optional<double> multiplier(const Json& v) {
    return UnitModel::fromJson(with(F::unit(), "base_unit_multiplier", v)).baseUnitMultiplier;
}
// This key is required and must be numeric, so a removed or "abc" value would throw here; those
// cases belong in the acceptance table.
std::optional<double> commission(const Json& v) {
    return WaiterModel::fromJson(with(F::waiter(), "cmmsn_percent", v)).cmmsnPercent;
}
std::optional<double> maxDiscount(const Json& v) {
    return WaiterModel::fromJson(with(F::waiter(), "max_sales_discount_percent", v)).maxSalesDiscountPercent;
}
} // namespace

// The fallback depends on the field. A missing account_id or packing_charge reads as 0, while a
// missing multiplier or max discount reads as no value. account_id trims spaces, so " 12 " gives
// 12, but it takes only whole JSON numbers: 12.0 falls back to 0. Exponents are understood, so
// "-1.5e1" is -1.5 times 10, or -15.
INSTANTIATE_TEST_SUITE_P(
    Values, NumberRules,
    ::testing::Values(
        NumberCase{"account", accountId, "12", 12}, NumberCase{"account", accountId, " 12 ", 12},
        NumberCase{"account", accountId, "abc", 0}, NumberCase{"account", accountId, 12, 12},
        NumberCase{"account", accountId, 12.0, 0}, NumberCase{"account", accountId, kRemove, 0},
        NumberCase{"packing", packingCharge, "2.5", 2.5}, NumberCase{"packing", packingCharge, 3, 3.0},
        NumberCase{"packing", packingCharge, kRemove, 0.0},
        NumberCase{"multiplier", multiplier, "12.0000", 12.0},
        NumberCase{"multiplier", multiplier, "abc", std::nullopt},
        NumberCase{"multiplier", multiplier, kRemove, std::nullopt},
        NumberCase{"multiplier", multiplier, 0.5, 0.5}, NumberCase{"commission", commission, "5.00", 5.0},
        NumberCase{"commission", commission, 7, 7.0}, NumberCase{"commission", commission, "-1.5e1", -15.0},
        NumberCase{"max discount", maxDiscount, "10.50", 10.5},
        NumberCase{"max discount", maxDiscount, kRemove, std::nullopt}));

// The text is made from the stored number and is not the input kept as it was. A whole number
// still gets one decimal, so 3 becomes "3.0", and a missing charge, read as 0, becomes "0.0".
TEST(TypeOfServiceWriter, PackingChargeIsWrittenAsText) {
    EXPECT_EQ(
        TypeOfService::fromJson(with(F::typeOfService(), "packing_charge", "2.5")).toJson()["packing_charge"],
        "2.5");
    EXPECT_EQ(
        TypeOfService::fromJson(with(F::typeOfService(), "packing_charge", 3)).toJson()["packing_charge"],
        "3.0");
    EXPECT_EQ(TypeOfService::fromJson(with(F::typeOfService(), "packing_charge", kRemove))
                  .toJson()["packing_charge"],
              "0.0");
}

// ---- Dates ----

TEST(DateRules, TableTimesAreLenientOthersStrict) {
    // All four forms of "no time" must end as an empty field and a written null. A waiter's reader
    // throws on an empty or missing created_at, so this leniency must not be assumed for other
    // kinds. The items are spelled as Json because the list needs one common type.
    for (const Json& blank : {kRemove, Json(""), Json("no date"), Json(nullptr)}) {
        const TableModel t = TableModel::fromJson(with(F::table(), "created_at", blank));
        EXPECT_FALSE(t.createdAt.has_value()) << blank.dump();
        EXPECT_TRUE(t.toJson()["created_at"].is_null());
    }
    // A time without a zone is written without one: the space becomes a T, three decimals are
    // added and no Z appears.
    const TableModel t = TableModel::fromJson(with(F::table(), "created_at", "2024-05-01 10:30:00"));
    EXPECT_EQ(t.toJson()["created_at"], "2024-05-01T10:30:00.000");

    // A zone makes the time UTC and is written back; microseconds are kept.
    const BrandModel b = BrandModel::fromJson(with(F::brand(), "created_at", "2024-05-01T10:30:00.123456Z"));
    EXPECT_EQ(b.toJson()["created_at"], "2024-05-01T10:30:00.123456Z");
    EXPECT_TRUE(b.toJson()["deleted_at"].is_null());
    // A date alone is accepted and stands for midnight.
    const UnitModel u = UnitModel::fromJson(with(F::unit(), "deleted_at", "2024-06-01"));
    EXPECT_EQ(u.toJson()["deleted_at"], "2024-06-01T00:00:00.000");
}

// ---- Defaults and odd members ----

TEST(Defaults, PaymentMethodAndExpenseCategoryFromAnEmptyMap) {
    // The defaults are for missing keys only; a name that is present but not text still throws.
    const PaymentMethod p = PaymentMethod::fromJson(Json::object());
    EXPECT_FALSE(p.id.has_value());
    EXPECT_EQ(p.businessLocationId, 0);
    EXPECT_EQ(p.name, "Unknown");
    EXPECT_EQ(p.label, "Unknown");
    EXPECT_EQ(p.accountId, 0);
    const ExpenseCategory e = ExpenseCategory::fromJson(Json::object());
    // The missing id and code are written as null and not left out. The extra parentheses are
    // needed because the preprocessor would otherwise split the macro's arguments at the commas
    // inside the braces.
    EXPECT_EQ(e.toJson(), (Json{{"id", nullptr}, {"name", "Unknown"}, {"code", nullptr}}));
    EXPECT_EQ(WaiterModel::fromJson(with(F::waiter(), "language", kRemove)).language, "en");
}

TEST(WaiterBankDetails, KeptAsAMapAndWrittenAsJsonText) {
    // The text "null" is valid JSON for no value, so it reads as no map. The two outputs then
    // differ: toJson gives a real JSON null, while bankDetailsText gives the four-letter text.
    const WaiterModel none = WaiterModel::fromJson(with(F::waiter(), "bank_details", "null"));
    EXPECT_FALSE(none.bankDetails.has_value());
    EXPECT_TRUE(none.toJson()["bank_details"].is_null());
    EXPECT_EQ(none.bankDetailsText(), "null");

    const WaiterModel some = WaiterModel::fromJson(F::waiter());
    // ASSERT ends the test here if the map is missing; the lines below dereference the optional,
    // which is undefined when it is empty.
    ASSERT_TRUE(some.bankDetails.has_value());
    EXPECT_EQ((*some.bankDetails)["account_holder_name"], "Omar");
    // get<std::string>() throws if the writer gave an object in place of text. Parsing before
    // comparing keeps the check free of how the text is spaced.
    EXPECT_EQ(Json::parse(some.toJson()["bank_details"].get<std::string>()), *some.bankDetails);
}

TEST(BusinessLocationReader, AccountingMapAndStoredLocations) {
    // The field holds JSON text, so "nothing set" becomes the text of an empty object and a caller
    // can parse it without a special case.
    for (const Json& blank : {kRemove, Json(""), Json(nullptr)})
        EXPECT_EQ(BusinessLocation::fromJson(with(F::businessLocation(), "accounting_default_map", blank))
                      .accountingDefaultMap,
                  "{}");
    // The key may also arrive as a real object, which is then stored as compact text with no
    // spaces.
    const Json object = Json{{"sell", 1}};
    EXPECT_EQ(BusinessLocation::fromJson(with(F::businessLocation(), "accounting_default_map", object))
                  .accountingDefaultMap,
              R"({"sell":1})");
    // contains() tells a key that was left out from one written as null.
    EXPECT_FALSE(
        BusinessLocation::fromJson(F::businessLocation()).toJson().contains("accounting_default_map"));

    // A location read back from a store has no dates; it still converts.
    Json stored = F::businessLocation();
    // Null dates pass for this kind, whereas text that is no date, such as "31/12/2024", still
    // throws.
    for (const char* key : {"deleted_at", "created_at", "updated_at"})
        stored[key] = nullptr;
    const Json written = BusinessLocation::fromJson(stored).toJson();
    EXPECT_TRUE(written["created_at"].is_null());
    EXPECT_TRUE(written["updated_at"].is_null());
}

TEST(TaxonomyReader, SubCategoriesNest) {
    // Builds a tree three levels deep: 10 holds 11 and 13, and 11 holds 12. It is put together
    // from the leaf upwards because Json copies its values: once juice is copied into drink, later
    // changes to juice would not show there.
    Json drink = F::taxonomy(10);
    Json juice = F::taxonomy(11, 10);
    juice["name"] = "Juice";
    Json orange = F::taxonomy(12, 11);
    orange["name"] = "Orange";
    juice["sub_categories"] = Json::array({orange});
    drink["sub_categories"] = Json::array({juice, F::taxonomy(13, 10)});

    const TaxonomyModel t = TaxonomyModel::fromJson(drink);
    // The sizes are asserted before indexing, since reading past the end of an empty list is
    // undefined.
    ASSERT_EQ(t.subCategories.size(), 2u);
    ASSERT_EQ(t.subCategories[0].subCategories.size(), 1u);
    EXPECT_EQ(t.subCategories[0].subCategories[0].name, "Orange");
    const Json written = t.toJson();
    // Follows the first child twice, 10 to 11 to 12, to show that the writer recurses as the
    // reader does.
    EXPECT_EQ(written["sub_categories"][0]["sub_categories"][0]["id"], 12);
    // Entry 13 came in without the key and still gets an empty array, so a consumer of the output
    // finds a list at every level.
    EXPECT_EQ(written["sub_categories"][1]["sub_categories"], Json::array());
    EXPECT_TRUE(TaxonomyModel::fromJson(F::taxonomy()).subCategories.empty());
}

TEST(LocationPriceGroupWriter, PriceIsWrittenAsDecimalText) {
    // The whole number 25 becomes "25" with no decimals added, unlike a service's packing_charge,
    // where 3 becomes "3.0".
    EXPECT_EQ(LocationPriceGroup::fromJson(F::locationPriceGroup()).toJson(),
              (Json{{"service_id", 1}, {"location_id", 1}, {"price", "25"}}));
}

// duration_display has to come with the input: the reader throws without it, even though duration
// and duration_type are there. A null description reads as no value and not as empty text.
TEST(WarrantyReader, KeepsTheDurationFields) {
    const WarrantyModel w = WarrantyModel::fromJson(F::warranty());
    EXPECT_EQ(w.id, 2);
    EXPECT_EQ(w.duration, 1);
    EXPECT_EQ(w.durationType, "years");
    EXPECT_EQ(w.durationDisplay, "1 Years");
    EXPECT_FALSE(w.description.has_value());
}
