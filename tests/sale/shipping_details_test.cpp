/*
 * Checks how a saved shipping address is turned back into a zone, street and building selection,
 * and how a selection is written out and compared with what a contact has saved. Prefill walks the
 * saved JSON from the top level down, asking the lookups for each list and choosing the entry
 * whose number matches. FakeLookups answers from fixed lists and records each call, so the cases
 * check both the resulting selection and how far the walk went. The selection itself keeps one
 * rule that the other tests lean on: a change at one level clears the levels below.
 */
#include "sale/shipping_details.h"

#include "pos_test.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

Zone zone(long long number) {
    return Zone{number, "Zone " + std::to_string(number), ""};
}
Street street(long long number) {
    return Street{number, "Street " + std::to_string(number), ""};
}
Building building(long long number, double lat = 25.2854, double lng = 51.531) {
    return Building{number, lat, lng};
}

// Zones 12 and 56; zone 12 has streets 3 and 910; street 3 has buildings 7 and 8.
class FakeLookups : public ShippingDetails::Lookups {
public:
    // Zone 56 comes before zone 12, and the other lists are out of order too, so an entry has to
    // be found by its number and not by its place.
    QCoro::Task<std::vector<Zone>> zones() override {
        calls.push_back("zones");
        co_return std::vector<Zone>{zone(56), zone(12)};
    }
    // The call is recorded before the failure, so a failed lookup still shows in calls. As this is
    // a coroutine, the exception reaches the caller when the task is awaited, not when it is made.
    QCoro::Task<std::vector<Street>> streets(long long zoneNumber) override {
        calls.push_back("streets " + std::to_string(zoneNumber));
        if (failStreets)
            throw std::runtime_error("Failed to fetch data: 500");
        co_return zoneNumber == 12 ? std::vector<Street>{street(910), street(3)} : std::vector<Street>{};
    }
    QCoro::Task<std::vector<Building>> buildings(long long zoneNumber, long long streetNumber) override {
        calls.push_back("buildings " + std::to_string(zoneNumber) + " " + std::to_string(streetNumber));
        co_return streetNumber == 3 ? std::vector<Building>{building(8), building(7)}
                                    : std::vector<Building>{};
    }
    std::vector<std::string> calls;
    bool failStreets = false;
};

// Writes a selection as zone/street/building with "-" for a level not chosen, so zone 12 with
// street 3 alone reads "12/3/-".
std::string numbers(const AddressSelection& s) {
    auto part = [](const auto& level, auto number) {
        return level ? std::to_string(number(*level)) : std::string("-");
    };
    return part(s.zone, [](const Zone& z) { return z.zoneNumber; }) + "/" +
           part(s.street, [](const Street& st) { return st.streetNumber; }) + "/" +
           part(s.building, [](const Building& b) { return b.buildingNumber; });
}

struct PrefillCase {
    const char* name;
    const char* saved;
    const char* expected; // zone/street/building numbers, "-" for none
    std::vector<std::string> calls;
};

class ShippingDetailsTest : public PosTest {};

} // namespace

TEST_F(ShippingDetailsTest, PrefillFromSavedDetails) {
    // The previous opening left zone 56, street 1, building 2 selected.
    AddressSelection previous;
    // Chosen from the top down, since choosing a level clears those below it. FakeLookups has no
    // street 1 or building 2, so a result of 56/1/2 can only be the previous selection kept.
    previous.chooseZone(zone(56));
    previous.chooseStreet(street(1));
    previous.chooseBuilding(building(2));
    const std::vector<std::string> all = {"zones", "streets 12", "buildings 12 3"};
    // An absent or null zone keeps the previous selection and makes no call, while an empty or
    // unmatched zone clears everything after the zones were fetched. At the street level, an empty
    // text still fetches the streets and matches none, but an absent or null street stops before
    // that call. Buildings are fetched only once a street matched: street 42 ends at "12/-/-" and
    // building 7 is not looked for.
    const PrefillCase cases[] = {
        {"AllMatch",
         R"({"zone_number":"12","street_number":"3","building_number":"7","coord_y":"","coord_x":""})",
         "12/3/7", all},
        {"NumbersAsIntegers", R"({"zone_number":12,"street_number":3,"building_number":7})", "12/3/7", all},
        {"EmptyStreetLeavesZoneAlone",
         R"({"zone_number":"12","street_number":"","building_number":"","coord_y":"","coord_x":""})",
         "12/-/-",
         {"zones", "streets 12"}},
        {"UnmatchedZoneClearsAll",
         R"({"zone_number":"99","street_number":"3","building_number":"7"})",
         "-/-/-",
         {"zones"}},
        {"EmptyZone", R"({"zone_number":"","street_number":"","building_number":""})", "-/-/-", {"zones"}},
        {"UnmatchedStreet",
         R"({"zone_number":"12","street_number":"42","building_number":"7"})",
         "12/-/-",
         {"zones", "streets 12"}},
        {"UnmatchedBuilding", R"({"zone_number":"12","street_number":"3","building_number":"70"})", "12/3/-",
         all},
        {"ZoneWithoutStreetClearsBelow", R"({"zone_number":"12"})", "12/-/-", {"zones"}},
        {"NullStreet",
         R"({"zone_number":"12","street_number":null,"building_number":"7"})",
         "12/-/-",
         {"zones"}},
        {"NoZoneKeepsThePrevious", R"({"street_number":"3","building_number":"7"})", "56/1/2", {}},
        {"NullZoneKeepsThePrevious", R"({"zone_number":null})", "56/1/2", {}},
        {"NothingSaved", R"({})", "56/1/2", {}},
    };
    for (const PrefillCase& c : cases) {
        FakeLookups lookups;
        // All cases share previous, and the last three still expect 56/1/2, so prefill must leave
        // its argument as it was.
        const AddressSelection result =
            runTask(ShippingDetails::prefill(previous, Json::parse(c.saved), lookups));
        EXPECT_EQ(numbers(result), c.expected) << c.name;
        EXPECT_EQ(lookups.calls, c.calls) << c.name;
    }
}

// Zone 12 is chosen before the street lookup throws, which also drops the old street 1, so the
// result is neither the previous selection nor an empty one. The error ends in the log and does
// not reach the caller.
TEST_F(ShippingDetailsTest, FailedLookupStopsWhereItIs) {
    AddressSelection previous;
    previous.chooseZone(zone(56));
    previous.chooseStreet(street(1));
    FakeLookups lookups;
    lookups.failStreets = true;
    LogCapture log;
    const AddressSelection result = runTask(ShippingDetails::prefill(
        previous, Json::parse(R"({"zone_number":"12","street_number":"3","building_number":"7"})"), lookups));
    EXPECT_EQ(numbers(result), "12/-/-");
    EXPECT_TRUE(log.contains("Error initializing dropdowns: Failed to fetch data: 500")) << log.all();
}

TEST_F(ShippingDetailsTest, DetailsTextAndDecoding) {
    AddressSelection s;
    EXPECT_EQ(ShippingDetails::text(s),
              R"({"zone_number":"","street_number":"","building_number":"","coord_y":"","coord_x":""})");
    s.chooseZone(zone(12));
    s.chooseStreet(street(3));
    // The latitude becomes coord_y and the longitude coord_x; 25.0 shows that a whole number keeps
    // its ".0".
    s.chooseBuilding(building(7, 25.0, 51.531));
    EXPECT_EQ(
        ShippingDetails::text(s),
        R"({"zone_number":"12","street_number":"3","building_number":"7","coord_y":"25.0","coord_x":"51.531"})");
    // The coordinates belong to the building, so clearing the street empties them too.
    s.clearStreet();
    EXPECT_EQ(ShippingDetails::text(s),
              R"({"zone_number":"12","street_number":"","building_number":"","coord_y":"","coord_x":""})");

    // The text must read back as the same double, so it takes as many digits as that needs: 0.1 +
    // 0.2 must not shorten to 0.3.
    const std::pair<double, const char*> coordinates[] = {
        {25.2854, "25.2854"},
        {25, "25.0"},
        {0, "0.0"},
        {-0.5, "-0.5"},
        {51.53100000000001, "51.53100000000001"},
        {0.1 + 0.2, "0.30000000000000004"},
    };
    for (const auto& [value, text] : coordinates)
        EXPECT_EQ(ShippingDetails::coordinateText(value), text);

    // Whatever is not a JSON object decodes to an empty one, which prefill treats as nothing
    // saved.
    EXPECT_EQ(ShippingDetails::decode(std::nullopt).dump(), "{}");
    EXPECT_EQ(ShippingDetails::decode(std::string()).dump(), "{}");
    EXPECT_EQ(ShippingDetails::decode(std::string("not json")).dump(), "{}");
    EXPECT_EQ(ShippingDetails::decode(std::string("[1]")).dump(), "{}");
    EXPECT_EQ(ShippingDetails::decode(std::string(R"({"zone_number":"12"})")).dump(),
              R"({"zone_number":"12"})");
}

TEST_F(ShippingDetailsTest, ChangedWhenEitherValueDiffers) {
    // Not an empty string: the text of an empty selection is JSON with its five keys set to "".
    const std::string empty = ShippingDetails::text(AddressSelection{});
    struct Case {
        std::optional<std::string> savedDetails;
        std::optional<std::string> savedAddress;
        std::string details;
        std::string address;
        bool changed;
    };
    // Unchanged needs both saved values present and equal to the new ones. An absent value differs
    // even from an empty one, so the first three cases count as changed.
    const Case cases[] = {
        {std::nullopt, std::nullopt, empty, "", true},
        {empty, std::nullopt, empty, "", true},
        {std::nullopt, std::string(""), empty, "", true},
        {empty, std::string(""), empty, "", false},
        {empty, std::string("Villa 3"), empty, "Villa 3", false},
        {empty, std::string("Villa 3"), empty, "Villa 4", true},
        {std::string(R"({"zone_number":"12"})"), std::string(""), empty, "", true},
    };
    for (const Case& c : cases) {
        Contact contact;
        contact.shippingCustomFieldDetails = c.savedDetails;
        contact.shippingAddress = c.savedAddress;
        EXPECT_EQ(ShippingDetails::changed(contact, c.details, c.address), c.changed)
            << c.savedDetails.value_or("<absent>") << " | " << c.savedAddress.value_or("<absent>");
    }
}

TEST(AddressSelectionTest, ChoosingOrClearingALevelClearsThoseBelow) {
    AddressSelection s;
    s.chooseZone(zone(12));
    s.chooseStreet(street(3));
    s.chooseBuilding(building(7));
    // Replacing street 3 with 910 drops building 7, which was chosen under the old street.
    s.chooseStreet(street(910));
    EXPECT_EQ(numbers(s), "12/910/-");
    s.chooseBuilding(building(7));
    s.chooseZone(zone(56));
    EXPECT_EQ(numbers(s), "56/-/-");
    s.chooseStreet(street(1));
    s.chooseBuilding(building(2));
    s.clearBuilding();
    EXPECT_EQ(numbers(s), "56/1/-");
    s.chooseBuilding(building(2));
    s.clearZone();
    EXPECT_EQ(numbers(s), "-/-/-");
}
