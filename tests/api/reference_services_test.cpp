/*
 * Runs the clients for reference data, such as brands, units and waiters, through one table of
 * paths, fetches and message prefixes. Shared tests loop over that table for the request sent, the
 * failure messages and deeply nested bodies; the later tests pick out single clients for rules of
 * their own, such as flattening categories or filtering prices. Each fetch is reduced to a record
 * count so that clients with different record types fit one table. Tests refer to entries by
 * position, so the order of the table matters.
 */
#include "api/brand_service.h"
#include "api/business_location_service.h"
#include "api/expense_category_service.h"
#include "api/location_price_group_service.h"
#include "api/payment_method_service.h"
#include "api/table_service.h"
#include "api/taxonomy_service.h"
#include "api/type_of_service_service.h"
#include "api/unit_service.h"
#include "api/waiter_service.h"
#include "api/warranty_service.h"
#include "fake_back_office_fixture.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"

#include <functional>

namespace {

// One client's fetch, counted, so every kind runs through the same table.
struct Kind {
    // Two paths appear twice because two clients read different parts of the same answer; a reply
    // scripted for such a path serves both.
    const char* path;
    std::function<QCoro::Task<size_t>()> fetch;
    // Stands directly before the status code. A 404 for brands reads "Error fetching brands:
    // Exception: Failed to fetch brands: 404", with outerPrefix at the front.
    const char* innerPrefix;
    const char* outerPrefix;
    const char* requestLine; // "" when the client writes none
};

// Wraps a client's member function into a callable that makes a new client, awaits the fetch and
// returns only the number of records.
template <typename Service, typename Call> std::function<QCoro::Task<size_t>()> counted(Call call) {
    return [call]() -> QCoro::Task<size_t> {
        // The coroutine is a lambda without captures and takes the member pointer as a parameter.
        // Parameters are copied into the coroutine frame, while captures stay in the lambda
        // object, which may be gone when a suspended coroutine resumes.
        return [](Call c) -> QCoro::Task<size_t> {
            // The client is a local of the coroutine, so it stays alive across the co_await below.
            Service service;
            const auto records = co_await (service.*c)();
            co_return records.size();
        }(call);
    };
}

const std::vector<Kind>& kinds() {
    // Built once, on the first call. Keep the order: the expected counts below are matched by
    // position, and MissingListsWarnFailOrGiveNothingByKind uses fixed indexes, for example 3 for
    // location price groups and 9 for waiters.
    static const std::vector<Kind> all = {
        {"/connector/api/brand", counted<BrandService>(&BrandService::fetchBrands),
         "Failed to fetch brands: ", "Error fetching brands: ", "📡 Fetching brands from API: "},
        {"/connector/api/business-location",
         counted<BusinessLocationService>(&BusinessLocationService::fetchBusinessLocations),
         "Failed to fetch data: ", "Error fetching business locations: ", ""},
        {"/connector/api/expense-categories",
         counted<ExpenseCategoryService>(&ExpenseCategoryService::fetchExpenseCategories),
         "Failed to fetch expense categories: ", "Error fetching expense categories: ",
         "📡 Fetching expense categories from API: "},
        {"/connector/api/types-of-service",
         counted<LocationPriceGroupService>(&LocationPriceGroupService::fetchLocationPriceGroups),
         "Failed to fetch location price groups: ", "Error fetching location price groups: ", ""},
        {"/connector/api/business-location",
         counted<PaymentMethodService>(&PaymentMethodService::fetchPaymentMethods),
         "Failed to fetch payment methods: ", "Error fetching payment methods: ", ""},
        {"/connector/api/table", counted<TableService>(&TableService::fetchTables),
         "Failed to fetch tables: ", "Error fetching tables: ", "📡 Fetching tables from API: "},
        {"/connector/api/taxonomy", counted<TaxonomyService>(&TaxonomyService::fetchTaxonomies),
         "Failed to fetch taxonomies: ", "Error fetching taxonomies: ", "📡 Fetching taxonomies from API: "},
        {"/connector/api/types-of-service",
         counted<TypeOfServiceService>(&TypeOfServiceService::fetchTypesOfService),
         "Failed to fetch data: ", "Error fetching types of service: ", ""},
        {"/connector/api/unit", counted<UnitService>(&UnitService::fetchUnits),
         "Failed to fetch units: ", "Error fetching units: ", "📡 Fetching units from API: "},
        {"/connector/api/waiter", counted<WaiterService>(&WaiterService::fetchWaiters),
         "Failed to fetch waiters: ", "Error fetching waiters: ", "📡 Fetching waiters from API: "},
        {"/connector/api/warranties", counted<WarrantyService>(&WarrantyService::fetchWarranties),
         "Failed to fetch warranties: ", "Error fetching warranties: ", "📡 Fetching warranties from API: "},
    };
    return all;
}

} // namespace

class ReferenceServicesTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        signIn();
    }
    // The status is always 200, so whatever a client then reports comes from its reading of the
    // body.
    void serve(const std::string& path, const Json& body) {
        m_fake.script("GET", path, FakeReply::json(200, body));
    }
};

TEST_F(ReferenceServicesTest, EachKindIsOneGetOfItsPath) {
    // Demo data: location price groups are all "0" (none), taxonomies are two
    // categories with one sub-category, payment methods three at one location.
    const size_t expected[] = {2, 1, 2, 0, 3, 2, 3, 3, 3, 2, 1};
    for (size_t i = 0; i < kinds().size(); ++i) {
        const Kind& kind = kinds()[i];
        // Clearing per round makes the later size check count this fetch alone.
        m_fake.clearRequests();
        LogCapture log;
        EXPECT_EQ(runTask(kind.fetch()), expected[i]) << kind.outerPrefix;
        ASSERT_EQ(m_fake.requests().size(), 1u);
        const RecordedRequest& r = m_fake.requests()[0];
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.target, kind.path) << "no query";
        // The whole header list is compared, so the content type is expected on these GET requests
        // as well, although they are plain fetches.
        EXPECT_EQ(r.appHeaders(),
                  (FakeHeaders{{"content-type", "application/json"},
                               {"accept", "application/json"},
                               {"authorization", std::string("Bearer ") + FakeBackOffice::demoToken}}));
        // Tests the first character: for an empty text that is the terminating NUL, and the client
        // must then log no request line at all.
        if (*kind.requestLine) {
            EXPECT_TRUE(log.contains(kind.requestLine + m_fake.baseUrl() + kind.path)) << kind.outerPrefix;
        } else {
            EXPECT_FALSE(log.contains("📡")) << kind.outerPrefix;
        }
        EXPECT_TRUE(freeOfSecrets(log));
    }
}

TEST_F(ReferenceServicesTest, FailuresCarryBothPrefixes) {
    for (const Kind& kind : kinds()) {
        const std::string outer = kind.outerPrefix;
        // The body is a valid empty list in both rounds, so the status decides, and 201 is refused
        // just like 404.
        for (int status : {404, 201}) {
            m_fake.script("GET", kind.path, FakeReply::json(status, {{"data", Json::array()}}));
            EXPECT_EQ(errorOf(kind.fetch()),
                      outer + "Exception: " + kind.innerPrefix + std::to_string(status));
        }
        // Parsing fails here, so the message has the outer prefix and "Exception: " but no inner
        // prefix, which goes with a bad status.
        m_fake.script("GET", kind.path, FakeReply::text(200, "<html>maintenance</html>"));
        EXPECT_EQ(errorOf(kind.fetch()).rfind(outer + "Exception: ", 0), 0u) << outer;
        m_fake.script("GET", kind.path, FakeReply::json(200, Json::array()));
        EXPECT_EQ(errorOf(kind.fetch()).rfind(outer, 0), 0u) << "a body that is no object: " << outer;
    }
    // Removed only after the loop above, whose fetches need the token to reach the server. Without
    // it the message has neither prefix and no request goes out.
    Settings::instance().remove(SettingsKeys::token);
    m_fake.clearRequests();
    for (const Kind& kind : kinds())
        EXPECT_EQ(errorOf(kind.fetch()), "Missing API credentials");
    EXPECT_TRUE(m_fake.requests().empty());
}

TEST_F(ReferenceServicesTest, DeeplyNestedAnswersFailLikeMalformedOnes) {
    for (const Kind& kind : kinds()) {
        // The nesting must end in an ordinary parse error that the client can wrap, not in
        // exhausting the stack.
        m_fake.script("GET", kind.path, FakeReply::nested(200, 100000));
        const std::string error = errorOf(kind.fetch());
        EXPECT_EQ(
            error.rfind(std::string(kind.outerPrefix) + "Exception: [json.exception.parse_error.101]", 0), 0u)
            << error.substr(0, 200);
    }
}

TEST_F(ReferenceServicesTest, MissingListsWarnFailOrGiveNothingByKind) {
    const Kind& brands = kinds()[0];
    // For brands a missing, null or wrongly typed list is not an error: the result is empty and a
    // warning is logged.
    for (const Json& body : {Json{{"meta", 1}}, Json{{"data", nullptr}}, Json{{"data", {{"id", 1}}}}}) {
        serve(brands.path, body);
        LogCapture log;
        EXPECT_EQ(runTask(brands.fetch()), 0u);
        EXPECT_TRUE(log.contains("⚠️ API response does not contain a valid 'data' list.")) << body.dump();
    }
    // An empty list is a valid answer for brands, so this time no warning may appear.
    serve(brands.path, {{"data", Json::array()}});
    LogCapture quiet;
    EXPECT_EQ(runTask(brands.fetch()), 0u);
    EXPECT_FALSE(quiet.contains("⚠️"));
    serve(brands.path, {{"data", Json::array({1})}});
    EXPECT_EQ(errorOf(brands.fetch()).rfind("Error fetching brands: Exception: ", 0), 0u)
        << "an element that is no object";

    // Expense categories differ from brands here: even an empty list brings the warning, though
    // the fetch still succeeds.
    serve("/connector/api/expense-categories", {{"data", Json::array()}});
    LogCapture expense;
    EXPECT_EQ(runTask(kinds()[2].fetch()), 0u);
    EXPECT_TRUE(
        expense.contains("⚠️ Warning: API response does not contain a valid 'expense_categories' list."));

    // The same two bodies that give brands an empty result make these four clients fail. Payment
    // methods and location price groups name the missing key; for the other two only the outer
    // prefix is compared.
    for (const Json& body : {Json{{"meta", 1}}, Json{{"data", nullptr}}}) {
        serve("/connector/api/business-location", body);
        EXPECT_EQ(errorOf(kinds()[1].fetch()).rfind("Error fetching business locations: ", 0), 0u)
            << body.dump();
        EXPECT_EQ(errorOf(kinds()[4].fetch()),
                  "Error fetching payment methods: Exception: Invalid API response: Missing 'data' key")
            << body.dump();
        serve("/connector/api/types-of-service", body);
        EXPECT_EQ(errorOf(kinds()[7].fetch()).rfind("Error fetching types of service: ", 0), 0u)
            << body.dump();
        EXPECT_EQ(
            errorOf(kinds()[3].fetch()),
            "Error fetching location price groups: Exception: Invalid API response: Missing 'data' key");
    }
    // An empty list, unlike a missing one, is a success for location price groups and is logged
    // with a count of 0.
    serve("/connector/api/types-of-service", {{"data", Json::array()}});
    LogCapture counted;
    EXPECT_EQ(runTask(kinds()[3].fetch()), 0u);
    EXPECT_TRUE(counted.contains("✅ Successfully fetched 0 location price groups."));

    const Kind& waiters = kinds()[9];
    // For waiters data is an object that holds the list. An object without that list gives a
    // warning and no records.
    serve(waiters.path, {{"data", {{"total", 0}}}});
    LogCapture noWaiters;
    EXPECT_EQ(runTask(waiters.fetch()), 0u);
    EXPECT_TRUE(noWaiters.contains("⚠️ API response does not contain a valid 'waiters' list."));
    serve(waiters.path, {{"meta", 1}});
    EXPECT_EQ(runTask(waiters.fetch()), 0u);
    // With data present but an array or null the waiter fetch fails, whereas the answer without
    // any data member just above gave an empty result.
    for (const Json& data : {Json::array(), Json(nullptr)}) {
        serve(waiters.path, {{"data", data}});
        EXPECT_EQ(errorOf(waiters.fetch()).rfind("Error fetching waiters: Exception: ", 0), 0u)
            << data.dump();
    }
}

TEST_F(ReferenceServicesTest, TaxonomiesAreFlattenedOneLevel) {
    // Builds a category with its full set of fields; subs may be a list or null, and null counts
    // as no sub-categories.
    auto category = [](long long id, Json subs) {
        return Json{{"id", id},
                    {"name", "C" + std::to_string(id)},
                    {"business_id", 1},
                    {"parent_id", 0},
                    {"created_by", 1},
                    {"category_type", "product"},
                    {"created_at", "2024-01-01T08:00:00.000000Z"},
                    {"updated_at", "2024-01-01T08:00:00.000000Z"},
                    {"sub_categories", subs}};
    };
    // Category 5 sits inside 2, which sits inside 1, so it is two levels down and must not appear
    // among the ids.
    const Json nested = Json::array({category(5, Json::array())});
    serve("/connector/api/taxonomy",
          {{"data", Json::array({category(1, Json::array({category(2, nested), category(3, nullptr)})),
                                 category(4, nullptr)})}});
    // Each category is followed by its direct children, then the next one comes: 1, its children 2
    // and 3, then 4.
    std::vector<long long> ids;
    for (const TaxonomyModel& t : runTask(TaxonomyService().fetchTaxonomies()))
        ids.push_back(t.id);
    EXPECT_EQ(ids, (std::vector<long long>{1, 2, 3, 4})) << "sub-categories of sub-categories stay inside";
}

TEST_F(ReferenceServicesTest, LocationPriceGroupsKeepPositiveWholePricesInMemberOrder) {
    const std::string path = "/connector/api/types-of-service";
    // Only whole prices above zero count, so "0", "abc", "7.5" and "-2" are dropped without an
    // error. Location 9 stands before 1 on purpose: the result follows the text and is not sorted
    // by number. The second service has no id and is recorded under 0; a null or absent group adds
    // nothing.
    serve(path, Json::parse(R"({"data": [
        {"id": 5, "location_price_group": {"9": "3", "1": "12", "2": "0", "3": "abc", "4": "7.5", "6": "-2"}},
        {"location_price_group": {"2": "4"}},
        {"id": 7, "location_price_group": null},
        {"id": 8}]})"));
    LogCapture log;
    std::vector<std::tuple<long long, long long, long long>> groups;
    for (const LocationPriceGroup& g : runTask(LocationPriceGroupService().fetchLocationPriceGroups()))
        groups.emplace_back(g.serviceId, g.locationId, g.price);
    EXPECT_EQ(groups,
              (std::vector<std::tuple<long long, long long, long long>>{{5, 9, 3}, {5, 1, 12}, {0, 2, 4}}));
    EXPECT_TRUE(log.contains("📦 Type of Service ID: 0"));
    EXPECT_TRUE(log.contains("✅ Successfully fetched 3 location price groups."));

    // Unlike the skipped prices above, these break the fetch: a price that is a number and not a
    // text, a location name that is no number beside a positive price, a group that is a list, and
    // a service id given as text.
    const Json failing[] = {
        Json::parse(R"({"data": [{"id": 5, "location_price_group": {"1": 12}}]})"),
        Json::parse(R"({"data": [{"id": 5, "location_price_group": {"main": "12"}}]})"),
        Json::parse(R"({"data": [{"id": 5, "location_price_group": []}]})"),
        Json::parse(R"({"data": [{"id": "5", "location_price_group": {"1": "12"}}]})"),
    };
    for (const Json& body : failing) {
        serve(path, body);
        EXPECT_EQ(errorOf(LocationPriceGroupService().fetchLocationPriceGroups())
                      .rfind("Error fetching location price groups: Exception: ", 0),
                  0u)
            << body.dump();
    }
    // The same name "main" that failed beside "12" passes beside "0", because the price is checked
    // first and the entry is dropped before its name is converted.
    serve(path, Json::parse(R"({"data": [{"id": 5, "location_price_group": {"main": "0"}}]})"));
    EXPECT_TRUE(runTask(LocationPriceGroupService().fetchLocationPriceGroups()).empty())
        << "a name is read only for a positive price";
}

TEST_F(ReferenceServicesTest, PaymentMethodsTakeTheirLocationsId) {
    // The first method claims location 99 but is listed under 3. Location 4 has no methods: it
    // adds no record, yet it still gets its log line. The account id "2" is a text and must be
    // read as a number.
    serve("/connector/api/business-location", Json::parse(R"({"data": [
        {"id": 3, "payment_methods": [{"name": "cash", "label": "Cash", "account_id": 1, "business_location_id": 99}]},
        {"id": 4},
        {"id": 5, "payment_methods": [{"name": "card", "label": "Card", "account_id": "2"}]}]})"));
    LogCapture log;
    const std::vector<PaymentMethod> methods = runTask(PaymentMethodService().fetchPaymentMethods());
    ASSERT_EQ(methods.size(), 2u);
    EXPECT_EQ(methods[0].businessLocationId, 3) << "the location's id replaces the method's own";
    EXPECT_EQ(methods[1].businessLocationId, 5);
    EXPECT_EQ(methods[1].accountId, 2);
    EXPECT_TRUE(log.contains("📍 Business Location ID: 4"));
    EXPECT_TRUE(log.contains("✅ Successfully fetched 2 payment methods."));
}
