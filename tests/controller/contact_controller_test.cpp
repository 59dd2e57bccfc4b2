/*
 * Runs the contact controller against a fake HTTP server and a store, checking what is sent, what
 * ends up stored, what the reads return and what is logged. Tests on the parameterised fixture run
 * for each store kind, and onSqlServer() picks the expectation where the kinds differ. In them,
 * calls that reach the server go through download, while plain store reads and writes go through
 * runTask. A scripted reply has to be set before the call that should receive it.
 */
#include "controller/contact_controller.h"
#include "store_choice_fixture.h"

#include <set>

namespace {
// Built through Contact::fromJson rather than field by field. Passing std::nullopt as businessId
// gives a contact without a business id, which columnValues accepts for a new row and refuses for
// an update.
Contact contact(long long id, const char* name, const char* type, std::optional<long long> businessId = 1) {
    Json json = {{"id", id},     {"business_id", JsonUtil::orNull(businessId)},
                 {"name", name}, {"first_name", name},
                 {"type", type}, {"created_by", 1}};
    return Contact::fromJson(json);
}
// Creates and lists use this path as it is; an update appends the contact's id, as in contactPath
// + "/2".
const std::string contactPath = "/public/connector/api/contactapi";
} // namespace

class ContactControllerTest : public StoreChoiceTest {
protected:
    ContactController m_controller;
};
INSTANTIATE_STORE_KINDS(ContactControllerTest);

// The server's paged lists, whatever the store.
class ContactPagesTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        signIn();
    }
    ContactController m_controller;
};

TEST_P(ContactControllerTest, DownloadStoresEveryTypeAndReadsGiveCustomersOnly) {
    LogCapture log;
    const DownloadResult result = download([this] { return m_controller.getOnlineContacts(); });
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.fetched, 3);
    EXPECT_EQ(result.stored, 3);
    // The type is sent empty, so the supplier with id 3 arrives and is stored as well. Leaving it
    // out is left to the reads below.
    EXPECT_EQ(m_fake.requests().back().query, "per_page=-1&page=1&name=&type=");
    EXPECT_TRUE(log.contains("📡 Fetching contacts from API..."));
    EXPECT_TRUE(log.contains("✅ Successfully stored 3 contacts."));

    std::vector<long long> ids;
    for (const Contact& c : runTask(m_controller.getContacts()))
        ids.push_back(*c.id);
    EXPECT_EQ(ids, (std::vector<long long>{1, 2}));
    EXPECT_TRUE(runTask(m_controller.getContacts(3)).empty()) << "a supplier, even asked for by id";
    const std::vector<Contact> found = runTask(m_controller.getContacts(std::nullopt, std::string("Kuwari")));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].mobile, "+97455000001");
    EXPECT_EQ(found[0].city, "Doha");

    // A contact without an id stops the download after those before it.
    m_fake.script(
        "GET", contactPath,
        FakeReply::json(200, {{"data", Json::array({{{"id", 20}, {"name", "A"}, {"created_by", 1}},
                                                    {{"name", "No id"}, {"created_by", 1}},
                                                    {{"id", 22}, {"name", "C"}, {"created_by", 1}}})}}));
    // Id 20 is stored, the next contact fails for want of an id, and 22 is not reached, so stored
    // is 1 and the result is not ok. The row written before the failure stays.
    const DownloadResult partial = download([this] { return m_controller.getOnlineContacts(); });
    EXPECT_FALSE(partial.ok());
    EXPECT_EQ(partial.stored, 1);
    EXPECT_TRUE(log.contains("❌ Error fetching online contacts: "));
    EXPECT_EQ(runTask(m_controller.getContacts(20)).size(), 0u) << "no type: not a customer";
    // Asks the table directly, because getContacts hides a contact without a type and its empty
    // answer would not show that 20 was written.
    EXPECT_EQ(storedRows("SELECT id FROM contacts WHERE id = 20").size(), 1u);
}

// The contacts tab's read: the same customers as getContacts, in the same
// order, with only id, name and mobile; a type in other case is no customer
// on either store, though SQL Server's collation matches it.
TEST_P(ContactControllerTest, CustomerCardsAreTheCustomersIdNameAndMobile) {
    // Only Mona and Noor have exactly the type "customer"; "Customer" and "both" are left out
    // along with the supplier. Noor's empty mobile checks that a card carries it just as the full
    // contact does.
    const struct {
        long long id;
        const char* name;
        const char* type;
        const char* mobile;
    } rows[] = {{7, "Mona", "customer", "+97455000007"},
                {5, "Supplies Co", "supplier", "+97455000005"},
                {9, "Capital", "Customer", "+97455000009"},
                {6, "Noor", "customer", ""},
                {8, "Both", "both", "+97455000008"}};
    for (const auto& row : rows) {
        Contact c = contact(row.id, row.name, row.type);
        c.mobile = row.mobile;
        ASSERT_EQ(runTask(m_controller.addContact(c))["status"], "success") << row.name;
    }
    const std::vector<ContactCardRow> cards = runTask(m_controller.getCustomerCards());
    const std::vector<Contact> customers = runTask(m_controller.getContacts());
    // Both sizes are asserted first because the loop uses one index for the two lists.
    ASSERT_EQ(cards.size(), 2u);
    ASSERT_EQ(customers.size(), cards.size());
    for (size_t i = 0; i < cards.size(); ++i) {
        EXPECT_EQ(cards[i].id, customers[i].id);
        EXPECT_EQ(cards[i].name, customers[i].name);
        EXPECT_EQ(cards[i].mobile, customers[i].mobile);
    }
    std::set<std::string> names;
    for (const ContactCardRow& card : cards)
        names.insert(card.name.value_or("(none)"));
    EXPECT_EQ(names, (std::set<std::string>{"Mona", "Noor"}));
}

// Locally a second load replaces the stored contacts; SQL Server refuses
// their ids, keeps the old values and the load goes on.
TEST_P(ContactControllerTest, ASecondLoadFollowsTheChosenStore) {
    ASSERT_TRUE(download([this] { return m_controller.getOnlineContacts(); }).ok());
    // Index 1 holds the contact with id 2, the one read back at the end of the test.
    m_fake.data()["contacts"][1]["city"] = "Al Wakrah";
    LogCapture log;
    const DownloadResult again = download([this] { return m_controller.getOnlineContacts(); });
    EXPECT_TRUE(again.ok());
    // Refused ids do not fail the load: on SQL Server the result is ok with 0 stored, while the
    // console line says 3 on either store. To learn how many rows were written, read stored and
    // not the log.
    EXPECT_EQ(again.stored, onSqlServer() ? 0 : 3);
    EXPECT_TRUE(log.contains("✅ Successfully stored 3 contacts."));
    EXPECT_EQ(runTask(m_controller.getContacts(2)).at(0).city, onSqlServer() ? "Doha" : "Al Wakrah");
}

TEST(ContactColumnValues, AbsentFieldsDefault) {
    Contact c = contact(5, "Mona", "customer", std::nullopt);
    c.dob = DateTime::parse("1990-04-02T00:00:00.000");
    const Json values = ContactController::columnValues(c, false);
    // Adding or removing a column value changes this count, so the number has to be kept in step.
    EXPECT_EQ(values.size(), 54u);
    EXPECT_EQ(values["business_id"], 0);
    EXPECT_EQ(values["credit_limit"], 0);
    EXPECT_EQ(values["pay_term_number"], 0);
    EXPECT_EQ(values["email"], "");
    EXPECT_EQ(values["is_default"], 0);
    // rfind with position 0 tests for a prefix, which leaves whatever follows the seconds open.
    EXPECT_EQ(values["dob"].get<std::string>().rfind("1990-04-02T00:00:00", 0), 0u);
    EXPECT_THROW(ContactController::columnValues(c, true), std::runtime_error)
        << "an update needs the business id";
    // The id has no default, unlike the business id: without it even the values for a new row are
    // refused.
    c.id.reset();
    EXPECT_THROW(ContactController::columnValues(c, false), std::runtime_error);
}

TEST_P(ContactControllerTest, UpdateChecksIdsBeforeTheServerThenStores) {
    ASSERT_EQ(runTask(m_controller.addContact(contact(2, "Ahmed", "customer")))["status"], "success");
    // Drops what was recorded so far, so that the empty list below speaks for the refused update
    // alone.
    m_fake.clearRequests();
    EXPECT_THROW(download([this] {
                     return m_controller.updateContact(contact(2, "Ahmed New", "customer", std::nullopt));
                 }),
                 std::runtime_error);
    EXPECT_TRUE(m_fake.requests().empty()) << "the server is not changed when the store could not follow";

    Contact edited = contact(2, "Ahmed New", "customer");
    edited.shippingAddress = "Zone 56, Street 910";
    // An update goes to the server first and to the store after it, so one PUT is seen and the new
    // address can be read back locally.
    const Json status = download([this, edited] { return m_controller.updateContact(edited); });
    EXPECT_EQ(status["status"], "success");
    EXPECT_EQ(m_fake.requestsTo(contactPath + "/2").size(), 1u);
    EXPECT_EQ(m_fake.requests().back().json()["shipping_address"], "Zone 56, Street 910");
    EXPECT_EQ(runTask(m_controller.getContacts(2)).at(0).shippingAddress, "Zone 56, Street 910");

    // With the server answering 500 the store must not move ahead of it: the read still gives
    // "Zone 56, Street 910", not "elsewhere".
    m_fake.script("PUT", contactPath + "/2", FakeReply::json(500, {{"message", "down"}}));
    edited.shippingAddress = "elsewhere";
    EXPECT_THROW(download([this, edited] { return m_controller.updateContact(edited); }), std::runtime_error);
    EXPECT_EQ(runTask(m_controller.getContacts(2)).at(0).shippingAddress, "Zone 56, Street 910");
}

TEST_P(ContactControllerTest, NewContactIsKeptWhenTheStoreRefusesIt) {
    const Json quickAdd = {{"type", "customer"}, {"first_name", "Mona"}, {"mobile", "+97455"}};
    const auto addOnline = [this, quickAdd] { return m_controller.addOnlineContact(quickAdd); };
    const Contact stored = download(addOnline);
    ASSERT_TRUE(stored.id);
    EXPECT_EQ(runTask(m_controller.getContacts(*stored.id)).size(), 1u);

    // Removing the table makes the next local write fail while the server goes on accepting
    // contacts. The caller must still get the created contact with its id, since an error here
    // would invite a second create.
    if (onSqlServer())
        standInSqlite(mssql().standIn(), "DROP TABLE Contacts");
    else
        execSql("DROP TABLE contacts");
    LogCapture log;
    const Contact kept = download(addOnline);
    ASSERT_TRUE(kept.id);
    EXPECT_EQ(kept.firstName, "Mona");
    EXPECT_TRUE(log.contains("⚠️ Contact " + std::to_string(*kept.id) +
                             " was created on the server but not stored: "));
    EXPECT_EQ(m_fake.requestsTo(contactPath).size(), 2u) << "one create per call, no second attempt";

    // A reply of 201 is not enough: without an id in its data the create counts as failed.
    m_fake.script("POST", contactPath,
                  FakeReply::json(201, {{"data", {{"name", "No id"}, {"created_by", 1}}}}));
    EXPECT_EQ(failureOf(addOnline), "Failed to add contact: Exception: Contact has no id");
    m_fake.script("POST", contactPath, FakeReply::json(500, {{"message", "down"}}));
    // Each layer puts its own prefix before the message, so the 500 arrives wrapped twice, while
    // the missing id above carries the outer prefix only.
    EXPECT_EQ(
        failureOf(addOnline),
        "Failed to add contact: Exception: Error adding contact: Exception: Failed to add contact: 500");
    EXPECT_TRUE(log.contains("❌ Error adding contact online: "));
}

TEST_F(ContactPagesTest, PagedListIsLoggedAndErrorsRethrown) {
    LogCapture log;
    // One contact per page against two customers: data holds 1 while total stays 2, so total
    // counts matches across pages and not the size of this page.
    const ContactFetchResult page = runTask(m_controller.fetchOnlineContacts("customer", "", 1, 1));
    EXPECT_EQ(page.data.size(), 1u);
    EXPECT_EQ(page.total, 2);
    EXPECT_EQ(m_fake.requests().back().query, "per_page=1&page=1&name=&type=customer");
    EXPECT_TRUE(log.contains("📡 Fetching contacts from API... (Page: 1, Per Page: 1)"));
    EXPECT_TRUE(log.contains("✅ Successfully fetched 1 contacts out of 2 total."));

    m_fake.script("GET", contactPath, FakeReply::json(404, {{"message", "gone"}}));
    // The failure is both logged and passed on, and the caller's message keeps the status code
    // 404.
    EXPECT_EQ(errorOf(m_controller.fetchOnlineContacts("supplier")),
              "Error fetching contacts: Exception: Failed to fetch contacts: 404");
    EXPECT_TRUE(log.contains("❌ Error fetching online contacts controller: "));
}
