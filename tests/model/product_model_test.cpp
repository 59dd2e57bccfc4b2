/*
 * Checks the JSON readers and writers of products, variations, combo parts and product locations.
 * A product can be read from a server answer or from a stored row, and the parameterized tests run
 * one table of keys through both readers, then through toJson, to pin down defaults, conversions
 * and refusals. The plain tests cover where the two product readers differ, the order of written
 * keys, and the readers of the smaller models, which range from strict on kinds to never throwing.
 */
#include "model/combo_variation_model.h"
#include "model/product_location_model.h"
#include "model/product_model.h"
#include "model/variation_model.h"
#include "pos_test.h"

#include <functional>

namespace {

enum class Reader { Server, Stored };

// Lets one test body run against either reader. The shared tables may hold only keys that both
// treat the same, so brand, unit and category are tested apart.
ProductModel readWith(Reader reader, const Json& json) {
    return reader == Reader::Server ? ProductModel::fromJson(json) : ProductModel::fromJsonLocal(json);
}

Json withKey(const char* key, Json value) {
    Json j = Json::object();
    j[key] = std::move(value);
    return j;
}

// A key read from the input and what toJson gives back for it; both readers
// treat these keys alike.
struct ProductFieldCase {
    const char* key;
    // A special marker is needed for a missing key because null is itself an input: a null
    // barcode_type gives C128, a null weight stays null.
    Json input; // discarded: key left out
    Json written;
};

// Flags turn into 1 only for the number 1, so 1.0 counts but "1", true and 2 give 0.
// alert_quantity is written as the text of a real number, "5" becoming "5.0" and unreadable text
// "0.0", while expiry_period keeps the form it came in: 12 gives "12", 12.0 gives "12.0", and a
// missing key gives the text "null". An unreadable weight becomes null. Dates gain a T and at
// least three fraction digits, and keep their Z.
const ProductFieldCase kFieldCases[] = {
    {"id", Json(Json::value_t::discarded), 0},
    {"name", Json(Json::value_t::discarded), ""},
    {"type", Json(Json::value_t::discarded), "single"},
    {"type", "variable", "variable"},
    {"barcode_type", nullptr, "C128"},
    {"secondary_unit_id", nullptr, nullptr},
    {"secondary_unit_id", 3, 3},
    {"enable_stock", 1, 1},
    {"enable_stock", 1.0, 1},
    {"enable_stock", "1", 0},
    {"enable_stock", true, 0},
    {"enable_stock", 2, 0},
    {"is_inactive", 1, 1},
    {"not_for_selling", "1", 0},
    {"alert_quantity", "5", "5.0"},
    {"alert_quantity", 2.5, "2.5"},
    {"alert_quantity", "abc", "0.0"},
    {"alert_quantity", Json(Json::value_t::discarded), "0.0"},
    {"expiry_period", Json(Json::value_t::discarded), "null"},
    {"expiry_period", 12, "12"},
    {"expiry_period", 12.0, "12.0"},
    {"expiry_period", "30", "30"},
    {"weight", "abc", nullptr},
    {"weight", 1.25, 1.25},
    {"weight", "2.5", 2.5},
    {"weight", nullptr, nullptr},
    {"product_custom_field1", "2LTYp9mK", "2LTYp9mK"},
    {"kitchen_id", 4, 4},
    {"image_url", Json(Json::value_t::discarded), ""},
    {"created_at", "2024-05-01 09:30:00", "2024-05-01T09:30:00.000"},
    {"created_at", "2024-05-01T09:30:00.123456", "2024-05-01T09:30:00.123456"},
    {"updated_at", "2024-05-01T09:30:00Z", "2024-05-01T09:30:00.000Z"},
    {"updated_at", "2024-05-01", "2024-05-01T00:00:00.000"},
};

// Keys whose value has the wrong kind: both readers refuse the product.
struct BadProductCase {
    const char* key;
    Json input;
};

// An impossible date such as 2024-13-45 is refused rather than rolled over into the next year, and
// ids must be JSON integers, so "7" and 1.5 fail alike.
const BadProductCase kBadProductCases[] = {
    {"sku", 12},
    {"name", 5},
    {"id", "7"},
    {"business_id", 1.5},
    {"kitchen_id", "3"},
    {"type", true},
    {"image", 3},
    {"expiry_period_type", 1},
    {"created_at", 5},
    {"created_at", "yesterday"},
    {"updated_at", "2024-13-45"},
};

} // namespace

// WithParamInterface adds just the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one from PosTest.
class ProductReaderTest : public PosTest, public ::testing::WithParamInterface<Reader> {};

TEST_P(ProductReaderTest, ReadsEachKeyAndWritesItBack) {
    for (const ProductFieldCase& c : kFieldCases) {
        const Json input = c.input.is_discarded() ? Json::object() : withKey(c.key, c.input);
        const Json written = readWith(GetParam(), input).toJson();
        EXPECT_EQ(written[c.key], c.written) << c.key << " from " << input.dump();
    }
}

TEST_P(ProductReaderTest, RefusesValuesOfTheWrongKind) {
    for (const BadProductCase& c : kBadProductCases)
        EXPECT_THROW(readWith(GetParam(), withKey(c.key, c.input)), JsonKindError)
            << c.key << " " << c.input.dump();
}

TEST_P(ProductReaderTest, MissingDatesAreTheCurrentTime) {
    FakeClock clock(DateTime::fromLocal(2024, 3, 2, 8, 15, 0, 250000));
    // The clock has to be replaced before the read, since missing dates come from it; its 250000
    // microseconds come out as .250.
    Clock::setInstance(&clock);
    const Json written = readWith(GetParam(), Json::object()).toJson();
    EXPECT_EQ(written["created_at"], "2024-03-02T08:15:00.250");
    EXPECT_EQ(written["updated_at"], "2024-03-02T08:15:00.250");
}

INSTANTIATE_TEST_SUITE_P(BothReaders, ProductReaderTest, ::testing::Values(Reader::Server, Reader::Stored),
                         [](const auto& info) { return info.param == Reader::Server ? "Server" : "Stored"; });

TEST(ProductModelTest, ServerNestsBrandUnitAndCategoryWhileRowsCarryTheirIds) {
    // Gives both shapes at once with different ids, so a reader looking in the wrong place shows
    // up as 9 instead of 4 or 0.
    const Json server =
        Json::parse(R"({"brand": {"id": 4, "name": "B"}, "unit": null, "brand_id": 9, "unit_id": 9,
                                        "category_id": 9, "created_at": "2024-01-01"})");
    const ProductModel fromServer = ProductModel::fromJson(server);
    EXPECT_EQ(fromServer.brandId, 4);
    // A null unit and a missing category both give 0; the flat ids of 9 are not a fallback.
    EXPECT_EQ(fromServer.unitId, 0);
    EXPECT_EQ(fromServer.categoryId, 0);

    const ProductModel fromRow = ProductModel::fromJsonLocal(server);
    EXPECT_EQ(fromRow.brandId, 9);
    EXPECT_EQ(fromRow.unitId, 9);
    EXPECT_EQ(fromRow.categoryId, 9);

    // A nested object that is present must hold an integer id: a text id, an empty object and a
    // bare number are refused. The row reader below does not check the nested key at all.
    for (const char* bad : {R"({"brand": {"id": "4"}})", R"({"unit": {}})", R"({"category": 7})"})
        EXPECT_THROW(ProductModel::fromJson(Json::parse(bad)), JsonKindError) << bad;
    EXPECT_NO_THROW(ProductModel::fromJsonLocal(Json::parse(R"({"category": 7})")));
}

TEST(ProductModelTest, ToJsonWritesTheThirtyThreeKeysInOrder) {
    ProductModel p = ProductModel::fromJson(Json::parse(R"({"id": 1, "created_at": "2024-01-01"})"));
    p.variationId = 77;
    const char* const expected[] = {"id",
                                    "variation_id",
                                    "name",
                                    "business_id",
                                    "type",
                                    "secondary_unit_id",
                                    "enable_stock",
                                    "alert_quantity",
                                    "sku",
                                    "barcode_type",
                                    "expiry_period",
                                    "expiry_period_type",
                                    "enable_sr_no",
                                    "weight",
                                    "product_custom_field1",
                                    "product_custom_field2",
                                    "product_custom_field3",
                                    "product_custom_field4",
                                    "product_custom_field5",
                                    "image",
                                    "product_description",
                                    "kitchen_id",
                                    "created_by",
                                    "preparation_time_in_minutes",
                                    "warranty_id",
                                    "is_inactive",
                                    "not_for_selling",
                                    "image_url",
                                    "brand_id",
                                    "unit_id",
                                    "category_id",
                                    "created_at",
                                    "updated_at"};
    const Json j = p.toJson();
    // Stops on a wrong count, since the loop would otherwise index past the end of expected.
    ASSERT_EQ(j.size(), std::size(expected));
    size_t i = 0;
    for (auto it = j.begin(); it != j.end(); ++it, ++i)
        EXPECT_EQ(it.key(), expected[i]);
    EXPECT_EQ(j["variation_id"], 77);
}

// The two readers use different keys for one field: the server's id, name and sell_price_inc_tax
// land where a stored row has variation_id, variation_name and sp_inc_tax. The template name is
// passed in beside the server's entry, while a stored row carries it.
TEST(VariationModelTest, ServerAndStoredShapes) {
    const VariationModel server = VariationModel::fromJson(
        Json::parse(R"({"id": 31, "product_id": 3, "name": "Large", "sub_sku": "S-1", "dpp_inc_tax": "10.50",
                        "sell_price_inc_tax": "12.50", "created_at": "2024-01-01 10:00:00"})"),
        "Size");
    EXPECT_EQ(server.productId, 3);
    EXPECT_EQ(server.templateName, "Size");
    EXPECT_EQ(server.variationId, 31);
    EXPECT_EQ(server.variationName, "Large");
    EXPECT_EQ(server.subSku, "S-1");
    EXPECT_EQ(server.dppIncTax, "10.50");
    EXPECT_EQ(server.spIncTax, "12.50");
    // Kept as the text that came, without the T and fraction that ProductModel would write.
    EXPECT_EQ(server.createdAt, "2024-01-01 10:00:00");
    EXPECT_EQ(server.updatedAt, "");

    const VariationModel serverNoPrices = VariationModel::fromJson(Json::parse(R"({"id": 1})"), "T");
    EXPECT_EQ(serverNoPrices.dppIncTax, "");
    EXPECT_EQ(serverNoPrices.spIncTax, "");

    // Stored prices go through their text form, so null turns into the word "null" and 12.0 keeps
    // its .0, whereas a missing server price is an empty text.
    const VariationModel stored = VariationModel::fromJsonForLocal(
        Json::parse(R"({"id": 31, "product_id": 3, "template_name": "Size", "variation_id": 31,
                        "variation_name": "Large", "sub_sku": "S-1", "dpp_inc_tax": null, "sp_inc_tax": 12.5})"));
    EXPECT_EQ(stored.templateName, "Size");
    EXPECT_EQ(stored.variationId, 31);
    EXPECT_EQ(stored.dppIncTax, "null");
    EXPECT_EQ(stored.spIncTax, "12.5");
    EXPECT_EQ(VariationModel::fromJsonForLocal(Json::parse(R"({"sp_inc_tax": 12.0})")).spIncTax, "12.0");

    // Prices from the server are decimal text; a number there is the wrong kind.
    EXPECT_THROW(VariationModel::fromJson(Json::parse(R"({"sell_price_inc_tax": 12.5})"), "T"),
                 JsonKindError);
    // Accepting numbers as prices does not loosen the other columns: sub_sku must be text and
    // variation_id an integer.
    EXPECT_THROW(VariationModel::fromJsonForLocal(Json::parse(R"({"sub_sku": 5})")), JsonKindError);
    EXPECT_THROW(VariationModel::fromJsonForLocal(Json::parse(R"({"variation_id": "5"})")), JsonKindError);
}

TEST(ComboVariationModelTest, ParsesEachValueLeniently) {
    // Numbers are cut toward zero, 1.5 to 1 and -1.5 to -1, but text has to be a whole number, so
    // "1.5" gives 0 and not 1.
    const struct {
        Json value;
        long long expected;
    } cases[] = {{"2", 2}, {"1.5", 0}, {1.5, 1}, {-1.5, -1}, {3, 3}, {nullptr, 0}, {"abc", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ComboVariationModel::_parseInt(c.value), c.expected) << c.value.dump();
    for (const Json& bad : {Json(true), Json::array(), Json::object()})
        EXPECT_THROW(ComboVariationModel::_parseInt(bad), JsonKindError) << bad.dump();

    const ComboVariationModel combo = ComboVariationModel::fromJson(
        Json::parse(R"({"variation_id": 8, "quantity": "2", "unit_id": 1.9, "product_id": 5})"));
    EXPECT_EQ(combo.variationId, 8);
    EXPECT_EQ(combo.quantity, 2);
    EXPECT_EQ(combo.unitId, 1);
    EXPECT_EQ(combo.productId, 5);
    EXPECT_EQ(ComboVariationModel::fromJson(Json::object()).quantity, 0);
    EXPECT_THROW(ComboVariationModel::fromJson(Json::parse(R"({"quantity": false})")), JsonKindError);
}

// The entry's id is read as the location and written as location_id. A value that is neither an
// integer nor integer text gives 0, even 7.0, and so does input that is not an object, so a bad
// entry yields zeros and no exception.
TEST(ProductLocationModelTest, ReadsTheServersLocationEntryAndNeverThrows) {
    const struct {
        const char* json;
        long long product;
        long long location;
    } cases[] = {
        {R"({"product_id": 3, "id": "7"})", 3, 7},    {R"({"product_id": "3", "id": 7})", 3, 7},
        {R"({"product_id": 3, "id": 7.0})", 3, 0},    {R"({"product_id": 3})", 3, 0},
        {R"({"product_id": true, "id": "x"})", 0, 0}, {R"([1, 2])", 0, 0},
    };
    for (const auto& c : cases) {
        const ProductLocationModel link = ProductLocationModel::fromJson(Json::parse(c.json));
        EXPECT_EQ(link.productId, c.product) << c.json;
        EXPECT_EQ(link.locationId, c.location) << c.json;
    }
    EXPECT_EQ(ProductLocationModel({12, 3}).toJson().dump(), R"({"product_id":12,"location_id":3})");
}
