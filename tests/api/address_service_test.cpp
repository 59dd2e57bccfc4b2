#include "api/address_service.h"
#include "fake_back_office_fixture.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"

class AddressServiceTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        // A host with a trailing slash still gives one slash before api.php.
        Settings::instance().setString(SettingsKeys::addressLookupHost, m_fake.baseUrl() + "/");
    }
    void answer(const Json& results) {
        m_fake.script("GET", "/api.php",
                      FakeReply::json(200, {{"status", "success"}, {"data", {{"results", results}}}}));
    }
    std::string lastQuery() const { return m_fake.requests().back().query; }
    AddressService m_service;
};

TEST_F(AddressServiceTest, EachLevelSendsItsParametersInOrder) {
    answer(Json::array({{{"zone_number", 56}, {"zone_name_en", "Al Sadd"}, {"zone_name_ar", "السد"}}}));
    const std::vector<Zone> zones = runTask(m_service.fetchZones());
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_EQ(zones[0].zoneNumber, 56);
    EXPECT_EQ(zones[0].zoneNameAr, "السد");
    EXPECT_EQ(m_fake.requests().back().path, "/api.php");
    EXPECT_EQ(lastQuery(), "action=zones");
    EXPECT_TRUE(m_fake.requests().back().appHeaders().empty())
        << "no credentials, token or headers of our own";

    runTask(m_service.fetchZones(std::string()));
    EXPECT_EQ(lastQuery(), "action=zones") << "an empty search is not sent";

    answer(Json::array({{{"street_number", 910}, {"street_name_en", "Jawaan"}}}));
    const std::vector<Street> streets = runTask(m_service.fetchStreets(56, std::string("al")));
    ASSERT_EQ(streets.size(), 1u);
    EXPECT_EQ(streets[0].streetNumber, 910);
    EXPECT_EQ(lastQuery(), "action=streets&zone_number=56&search=al");

    answer(Json::array({{{"building_number", 12}, {"latitude", 25.28}, {"longitude", 51.52}}}));
    LogCapture log;
    const std::vector<Building> buildings =
        runTask(m_service.fetchBuildings(56, 910, std::string("1/2 شارع")));
    ASSERT_EQ(buildings.size(), 1u);
    EXPECT_DOUBLE_EQ(buildings[0].latitude, 25.28);
    EXPECT_EQ(lastQuery(),
              "action=buildings&zone_number=56&street_number=910&search=1%2F2%20%D8%B4%D8%A7%D8%B1%D8%B9");
    EXPECT_TRUE(log.contains("\"building_number\":12")) << "the buildings reply is written to the console";
}

TEST_F(AddressServiceTest, FailuresReachTheCaller) {
    auto errorOfZones = [this] { return errorOf(m_service.fetchZones()); };
    m_fake.script("GET", "/api.php",
                  FakeReply::json(200, {{"status", "error"}, {"data", {{"message", "Invalid zone"}}}}));
    EXPECT_EQ(errorOfZones(), "API error: Invalid zone");
    m_fake.script("GET", "/api.php", FakeReply::json(500, {{"status", "success"}}));
    EXPECT_EQ(errorOfZones(), "Failed to fetch data: 500");
    m_fake.script("GET", "/api.php", FakeReply::text(200, "<html>"));
    EXPECT_NE(errorOfZones(), "(nothing thrown)");
    answer(Json::array({{{"zone_number", "56a"}}}));
    EXPECT_NE(errorOfZones(), "(nothing thrown)") << "a zone number that is not a whole number";
    answer(Json::array());
    EXPECT_TRUE(runTask(m_service.fetchZones()).empty());

    Settings::instance().remove(SettingsKeys::addressLookupHost);
    m_fake.clearRequests();
    EXPECT_EQ(errorOfZones(), "The address-lookup host is not set");
    EXPECT_TRUE(m_fake.requests().empty());
}
