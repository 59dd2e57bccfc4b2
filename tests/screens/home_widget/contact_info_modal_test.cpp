/*
 * Takes delivery orders from the "Place Order" press through the address dialog to the map handed
 * to the checkout, and checks what the customer record and the back office receive on the way. The
 * fixture scripts the zone, street and building look-ups on the fake server, and a test first
 * stores customer 2, then opens the panel and the dialog. Helpers then read and press the dialog's
 * widgets by object name. A recording routine stands at the end of the path and keeps the maps for
 * checking, except in the last test, which lets the real one store and post the sale.
 */
#include "screens/home_widget/contact_info_modal.h"

#include "controller/contact_controller.h"
#include "database/sqlite/sell_sqlite.h"
#include "fake_back_office_fixture.h"
#include "fake_timers.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "recording_checkout.h"
#include "sale_fixture.h"
#include "screens/home_widget/amount_input_widget.h"
#include "state/home_widget/sale/sale_session.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Delivery orders of customer 2 against the fake back office, which serves
// both the contact update and the address look-up.
class DeliveryDialogTest : public BackOfficeTest {
protected:
    // The base set-up comes first, since the look-up host is set to the address of the fake
    // server. The location id is read back later as the one whose sells are listed.
    void SetUp() override {
        BackOfficeTest::SetUp();
        signIn();
        Settings::instance().setString(SettingsKeys::addressLookupHost, m_fake.baseUrl());
        Settings::instance().setInt(SettingsKeys::selectedLocationId, 1);
        // rfind with position 0 tests only the start of the query, so
        // "action=streets&zone_number=56" is not taken for a zone request. A query that starts
        // with neither zones nor streets gets the buildings. The search text is ignored: a letter
        // typed in a field brings both rows of its list.
        m_fake.script("GET", "/api.php", [](const RecordedRequest& r) {
            const std::string query = r.query;
            Json results;
            if (query.rfind("action=zones", 0) == 0)
                results = Json::parse(R"([{"zone_number":56,"zone_name_en":"Al Sadd"},
                                          {"zone_number":12,"zone_name_en":"Doha Port"}])");
            else if (query.rfind("action=streets", 0) == 0)
                results = Json::parse(R"([{"street_number":910,"street_name_en":"Jawaan"},
                                          {"street_number":911,"street_name_en":"Suhaim"}])");
            else
                results = Json::parse(R"([{"building_number":7,"latitude":"25.2854","longitude":"51.5"},
                                          {"building_number":14,"latitude":"25","longitude":"51"}])");
            return FakeReply::json(200, {{"status", "success"}, {"data", {{"results", results}}}});
        });
        m_cart = Json::array({{{"variationId", "101"}, {"price", 11.0}, {"quantity", 1.0}}});
    }
    // The panel goes before the base fixture is taken down, and before m_sessions, whose session
    // it was given. A test may already have deleted it; the QPointer is then null and the delete
    // does nothing.
    void TearDown() override {
        delete m_panel.data();
        FakeTimers::settle();
        BackOfficeTest::TearDown();
    }
    // Customer 2 in the local store with the saved details and address.
    void storeCustomer(std::optional<std::string> details, std::optional<std::string> address) {
        // Works on a copy of the fake's contact, so the server's own data keeps its values. Only
        // the two shipping fields differ, and nullopt stands for nothing saved.
        Json json = m_fake.data()["contacts"][1];
        Contact contact = Contact::fromJson(json);
        contact.shippingCustomFieldDetails = std::move(details);
        contact.shippingAddress = std::move(address);
        runTask(ContactController().addContact(contact));
    }
    // Each call makes a new session and panel and overwrites m_panel, so a test that opens several
    // deletes the earlier one first. With realRoutine the routine is left at its default and
    // m_checkout records nothing.
    AmountInputWidget* openPanel(bool realRoutine = false) {
        AmountInputWidgetState::Collaborators with;
        with.shell = &m_seams;
        if (!realRoutine)
            with.routine = m_checkout.routine();
        OrderEdit sale;
        sale.cart = m_cart; // sub total 11
        sale.typeOfServiceId = "1";
        sale.contactId = 2;
        // The vector holds pointers, so a session stays at its address when the vector grows and
        // the reference given to an earlier panel remains valid.
        m_sessions.push_back(std::make_unique<SaleSession>(std::move(sale)));
        m_panel = new AmountInputWidget(*m_sessions.back(), with);
        m_panel->show();
        return m_panel;
    }
    // "Place Order", then the dialog once its pre-fill has ended.
    ContactInfoModal* placeOrder() {
        // An open panel is used again, which lets a test place a second order in the same session.
        if (!m_panel)
            openPanel();
        QTest::qWait(250); // past the press guard of the previous press
        QTest::mouseClick(m_panel->findChild<QWidget*>("placeOrder"), Qt::LeftButton);
        ContactInfoModal* dialog = nullptr;
        (void)QTest::qWaitFor([&] {
            // Looked up anew on each poll, because the dialog appears only after the pre-fill's
            // requests have been answered; existing is not enough, it must also be visible.
            dialog = m_panel->findChild<ContactInfoModal*>();
            return dialog && dialog->isVisible();
        });
        // EXPECT and not ASSERT, as ASSERT returns without a value and so compiles only in void
        // functions.
        EXPECT_TRUE(dialog);
        m_dialog = dialog;
        return dialog;
    }
    // Needs a dialog from placeOrder and an exact object name, as the result of findChild is used
    // directly.
    QString text(const char* field) const { return m_dialog->findChild<QLineEdit*>(field)->text(); }
    bool enabled(const char* field) const { return m_dialog->findChild<QLineEdit*>(field)->isEnabled(); }
    void press(const char* name) { QTest::mouseClick(m_dialog->findChild<QWidget*>(name), Qt::LeftButton); }
    size_t lookups() const { return m_fake.requestsTo("/api.php").size(); }
    std::vector<RecordedRequest> updates() const {
        return m_fake.requestsTo("/public/connector/api/contactapi/2");
    }
    // A dialog that was deleted and one that is merely hidden both count as closed.
    bool closed() const { return m_dialog.isNull() || !m_dialog->isVisible(); }

    SaleSeams m_seams;
    RecordingCheckout m_checkout;
    Json m_cart;
    std::vector<std::unique_ptr<SaleSession>> m_sessions;
    QPointer<AmountInputWidget> m_panel;
    QPointer<ContactInfoModal> m_dialog;
};

// The dialog shows once the pre-fill has ended, with what the saved
// details name; details naming no zone keep the earlier selection.
TEST_F(DeliveryDialogTest, PrefillFromSavedDetails) {
    // The look-up counts follow the levels reached: 56, 911 and 14 take one request each, so 3.
    // Zone 99 is not in the reply, so the search ends after 1 and the street 910 is not asked for.
    // Without a zone number, or with unreadable details, there is nothing to start from and the
    // count is 0.
    struct Case {
        const char* details; // null: none saved
        const char* zone;
        const char* street;
        const char* building;
        size_t lookups;
    } cases[] = {
        {R"({"zone_number":"56","street_number":"911","building_number":"14","coord_y":"","coord_x":""})",
         "Al Sadd", "Suhaim", "14", 3},
        {nullptr, "", "", "", 0},
        {R"({"zone_number":"99","street_number":"910"})", "", "", "", 1},
        {R"({"street_number":"910"})", "", "", "", 0},
        {"not json", "", "", "", 0},
    };
    for (const Case& c : cases) {
        storeCustomer(c.details ? std::optional<std::string>(c.details) : std::nullopt, "Villa 3");
        // Leaves only this case's requests to be counted by lookups().
        m_fake.clearRequests();
        openPanel();
        ASSERT_TRUE(placeOrder()) << (c.details ? c.details : "none");
        EXPECT_EQ(text("Zone"), c.zone);
        EXPECT_EQ(text("Street"), c.street);
        EXPECT_EQ(text("Building No."), c.building);
        EXPECT_EQ(lookups(), c.lookups);
        EXPECT_EQ(m_dialog->findChild<QPlainTextEdit*>("Shipping Address (optional)")->toPlainText(),
                  "Villa 3");
        press("Cancel");
        // The next case needs a fresh panel and session; otherwise "Al Sadd" from the first case
        // could still be selected in the second.
        delete m_panel.data();
    }
}

// Choosing from the suggestions enables the level below; clearing a level
// empties and disables those below it.
TEST_F(DeliveryDialogTest, ChoosingAndClearing) {
    storeCustomer(std::nullopt, std::nullopt);
    placeOrder();
    EXPECT_FALSE(enabled("Street"));
    EXPECT_FALSE(enabled("Building No."));
    // Types one letter to start a look-up, waits for both scripted rows, then clicks the row. The
    // click goes to the viewport because visualItemRect is given in viewport coordinates.
    auto choose = [this](const char* field, const char* list, int row) {
        QTest::keyClicks(m_dialog->findChild<QLineEdit*>(field), "a");
        auto* suggestions = m_dialog->findChild<QListWidget*>(list);
        EXPECT_TRUE(QTest::qWaitFor([&] { return suggestions->count() > 1; })) << field;
        QListWidgetItem* item = suggestions->item(row);
        QTest::mouseClick(suggestions->viewport(), Qt::LeftButton, {},
                          suggestions->visualItemRect(item).center());
    };
    choose("Zone", "ZoneSuggestions", 0);
    EXPECT_EQ(text("Zone"), "Al Sadd");
    EXPECT_EQ(m_fake.requests().back().query, "action=zones&search=a");
    EXPECT_TRUE(enabled("Street"));
    choose("Street", "StreetSuggestions", 1);
    // The 56 is the number of the zone chosen above, so the street search is limited to that zone.
    EXPECT_EQ(m_fake.requests().back().query, "action=streets&zone_number=56&search=a");
    choose("Building No.", "BuildingNoSuggestions", 0);
    EXPECT_EQ(text("Building No."), "7");
    EXPECT_TRUE(m_dialog->findChild<QToolButton*>("ClearBuildingNo")->isVisible());

    press("ClearZone");
    EXPECT_EQ(text("Zone"), "");
    EXPECT_EQ(text("Street"), "");
    EXPECT_EQ(text("Building No."), "");
    EXPECT_FALSE(enabled("Street"));
    EXPECT_FALSE(enabled("Building No."));
}

// An answer overtaken by a later request of the same field shows nothing.
TEST_F(DeliveryDialogTest, SuggestionsOnlyFromTheFieldsLatestRequest) {
    storeCustomer(std::nullopt, std::nullopt);
    m_fake.script("GET", "/api.php", [](const RecordedRequest& r) {
        // Only the first key's query is slow; after the second key the search text is "ab", which
        // is answered at once.
        const bool slow = r.query == "action=zones&search=a";
        Json results = Json::array({{{"zone_number", slow ? 1 : 2}, {"zone_name_en", slow ? "Old" : "New"}}});
        FakeReply reply = FakeReply::json(200, {{"status", "success"}, {"data", {{"results", results}}}});
        reply.delayMs = slow ? 400 : 0;
        return reply;
    });
    placeOrder();
    auto* zone = m_dialog->findChild<QLineEdit*>("Zone");
    auto* zones = m_dialog->findChild<QListWidget*>("ZoneSuggestions");
    QTest::keyClicks(zone, "a");
    QTest::keyClicks(zone, "b");
    // Both requests must have reached the server, or there would be no overtaken answer to test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_fake.requestsTo("/api.php").size() == 2; }));
    // Longer than the 400 ms delay, so the late "Old" answer has had time to arrive and be dropped
    // before the list is checked.
    QTest::qWait(700);
    ASSERT_EQ(zones->count(), 1);
    EXPECT_EQ(zones->item(0)->text(), "2 - New");
}

// "Done" sends the contact only when the details or the address changed,
// and hands map B on either way.
TEST_F(DeliveryDialogTest, DoneUpdatesTheCustomerOnlyWhenSomethingChanged) {
    // Matches the scripted rows: building 7 has latitude 25.2854, which goes to coord_y, and
    // longitude 51.5, which goes to coord_x. The text is compared as a string, so key order and
    // number format count too.
    const std::string saved =
        R"({"zone_number":"56","street_number":"910","building_number":"7","coord_y":"25.2854","coord_x":"51.5"})";
    storeCustomer(saved, "Villa 3");
    placeOrder();
    press("Done");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_checkout.maps().size() == 1; }));
    EXPECT_TRUE(updates().empty()) << "nothing changed, nothing sent";
    EXPECT_TRUE(closed());
    const Json b = m_checkout.map(0);
    EXPECT_EQ(b["shipping_details"], saved);
    EXPECT_EQ(b["shipping_address"], "Villa 3");
    std::vector<std::string> keys;
    for (const auto& [key, value] : b.items())
        keys.push_back(key);
    // Compared as a sequence: a key added, dropped or moved fails the test.
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "sellId",           "finalTotal",         "discount",          "discountType",
                        "serviceCharge",    "selectedVariations", "selectedServiceId", "amountReceived",
                        "change",           "paymentMethod",      "locationId",        "isFrom",
                        "shipping_details", "shipping_address",   "contact_id",        "charge",
                        "waiter_id",        "table_id",           "descriptions",      "status"}));
    // Ends the first checkout, which would otherwise still be running when the same panel places
    // the next order.
    m_checkout.finish(0);

    placeOrder();
    // Clearing the street also empties the building and its coordinates, while zone 56 stays. The
    // emptied keys are sent as empty strings, not left out.
    press("ClearStreet");
    QPlainTextEdit* address = m_dialog->findChild<QPlainTextEdit*>("Shipping Address (optional)");
    // The outer spaces are trimmed: "Villa 4" is what is sent, handed on and stored.
    address->setPlainText("  Villa 4  ");
    press("Done");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_checkout.maps().size() == 2; }));
    ASSERT_EQ(updates().size(), 1u);
    const Json sent = updates()[0].json();
    const std::string details =
        R"({"zone_number":"56","street_number":"","building_number":"","coord_y":"","coord_x":""})";
    EXPECT_EQ(sent["shipping_custom_field_details"], details);
    EXPECT_EQ(sent["shipping_address"], "Villa 4");
    EXPECT_EQ(m_checkout.map(1)["shipping_details"], details);
    EXPECT_EQ(m_checkout.map(1)["shipping_address"], "Villa 4");
    const std::vector<Contact> stored = runTask(ContactController().getContacts(2));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].shippingAddress, "Villa 4");
}

// A refused update keeps the dialog open and tells the cashier; a second
// "Done" finds nothing changed and places the order.
TEST_F(DeliveryDialogTest, FailingUpdateThenSecondDone) {
    storeCustomer(std::nullopt, std::nullopt);
    m_fake.script("PUT", "/public/connector/api/contactapi/2", FakeReply::json(500, {{"error", "down"}}));
    placeOrder();
    // Nothing was saved, so even untouched fields count as a change: the dialog's details are five
    // keys with empty values, which differ from none.
    press("Done");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_seams.messages().empty(); }));
    EXPECT_EQ(m_seams.messages()[0].kind, MessageKind::error);
    EXPECT_NE(m_seams.messages()[0].text.find("500"), std::string::npos) << m_seams.allMessages();
    EXPECT_FALSE(closed());
    EXPECT_TRUE(m_checkout.maps().empty());
    EXPECT_EQ(updates().size(), 1u);

    press("Done");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_checkout.maps().size() == 1; }));
    // Still the one refused request: the order goes on without a second attempt at the update.
    EXPECT_EQ(updates().size(), 1u);
    EXPECT_EQ(m_checkout.map(0)["shipping_details"],
              R"({"zone_number":"","street_number":"","building_number":"","coord_y":"","coord_x":""})");
    EXPECT_EQ(m_checkout.map(0)["shipping_address"], "");
}

// "Cancel" and a click outside hand nothing on and free the buttons; the
// choice stays selected for the next opening of a customer without details.
TEST_F(DeliveryDialogTest, CancelAndClickOutside) {
    storeCustomer(std::nullopt, std::nullopt);
    placeOrder();
    QTest::keyClicks(m_dialog->findChild<QLineEdit*>("Zone"), "s");
    auto* zones = m_dialog->findChild<QListWidget*>("ZoneSuggestions");
    ASSERT_TRUE(QTest::qWaitFor([&] { return zones->count() > 1; }));
    // Row 1 is "Doha Port", the name the reopened dialog must show.
    QTest::mouseClick(zones->viewport(), Qt::LeftButton, {}, zones->visualItemRect(zones->item(1)).center());
    press("Cancel");
    EXPECT_TRUE(closed());
    EXPECT_FALSE(m_panel->state().checkoutRunning());

    placeOrder();
    EXPECT_EQ(text("Zone"), "Doha Port");
    // A point in the panel's corner, outside the dialog.
    QTest::mouseClick(m_panel, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(closed());
    EXPECT_FALSE(m_panel->state().checkoutRunning());
    EXPECT_TRUE(m_checkout.maps().empty());
    EXPECT_TRUE(updates().empty());
}

// Through the real routine: the delivery order is stored as a held sale and
// posted with its shipping keys.
TEST_F(DeliveryDialogTest, DeliveryOrderThroughTheRoutine) {
    seedSaleCatalogue(3, {});
    storeCustomer(std::nullopt, "Villa 9");
    openPanel(true);
    placeOrder();
    press("Done");
    // A recorded route tells that the routine has got through. It stores and posts for real, hence
    // 10 s in place of the 5 s default.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_seams.routes().empty(); }, 10000));
    const Rows rows = runTask(SellSqlite().getSells(1));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["is_suspend"], 1);
    EXPECT_EQ(rows[0]["contact_id"], 2);
    const auto posts = m_fake.requestsTo("/connector/api/sell");
    ASSERT_EQ(posts.size(), 1u);
    const Json sale = posts[0].json()["sells"];
    EXPECT_EQ(sale["shipping_address"], "Villa 9");
    EXPECT_EQ(sale["shipping_status"], "ordered");
    EXPECT_EQ(sale["shipping_details"],
              R"({"zone_number":"","street_number":"","building_number":"","coord_y":"","coord_x":""})");
}

} // namespace
