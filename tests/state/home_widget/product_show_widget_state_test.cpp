/*
 * Drives ProductShowWidgetState, the cart panel of a sale, against a fake of the sales reads, and
 * checks what it writes into the sale, what it signals and what it shows. A test fills m_seed and
 * then calls open(), which builds a SaleSession from the seed, puts a panel on it, starts the
 * panel and drains the fake so that its reads are answered. Edits go in through the panel and are
 * checked in the session's cart and in the recorded totals. Seeds, roles and catalogue changes
 * must be in place before open(), because the panel loads while it starts.
 */
#include "state/home_widget/product_show_widget_state.h"

#include "fake_sales_reads.h"
#include "helpers/app_globals.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "pos_test.h"
#include "state/home_widget/sale/sale_session.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

Json cartLine(long long variationId, double price, double quantity = 1) {
    return Json{{"variationId", variationId}, {"price", price}, {"quantity", quantity}};
}

class CartPanelStateTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        // The roles are global state that outlives a test, so they are emptied both here and in
        // TearDown; a test that sets one does so after this point.
        AppGlobals::userRoles.clear();
        seedSalesCatalogue(*m_reads);
    }
    void TearDown() override {
        // The panel goes before the base fixture is torn down, so it never outlives what PosTest
        // set up.
        m_panel.reset();
        AppGlobals::userRoles.clear();
        PosTest::TearDown();
    }
    ProductShowWidgetState& open(std::optional<std::string> initialServiceId = std::nullopt,
                                 long long contactId = 1) {
        m_panel = std::make_unique<ProductShowWidgetState>(
            session(std::move(initialServiceId), contactId), ProductShowWidgetState::Collaborators{m_reads, nullptr});
        // The spy is attached before start(), so a total reported while the panel loads is
        // recorded too: a seeded line of 5.5 is already in lastTotal() when open() returns.
        m_totals = std::make_unique<QSignalSpy>(m_panel.get(), &ProductShowWidgetState::totalPriceChanged);
        m_panel->start();
        m_reads->drain();
        return *m_panel;
    }
    // Translates the marked position in typesOfService() into that entry's id, so tests compare
    // ids and not positions; nullopt means that nothing is marked.
    std::optional<long long> markedServiceId() const {
        const auto index = m_panel->selectedService();
        if (!index)
            return std::nullopt;
        return m_panel->typesOfService()[*index].id;
    }
    // A sale opened with the seeded lines, as a reopened sale brings them.
    SaleSession& session(std::optional<std::string> serviceId, long long contactId) {
        // The old panel was built on the old session, so it has to be destroyed before m_session
        // is replaced below.
        m_panel.reset();
        OrderEdit sale;
        sale.cart = m_seed;
        sale.typeOfServiceId = std::move(serviceId);
        sale.contactId = contactId;
        m_session = std::make_unique<SaleSession>(std::move(sale));
        return *m_session;
    }
    // Reads the session anew on each call, so it shows the panel's latest edits; a kept result
    // would not follow later ones.
    Json cart() const { return m_session->cart(); }
    // -1 stands for "nothing reported yet", which keeps it apart from a reported total of 0, as an
    // emptied cart gives.
    double lastTotal() const { return m_totals->isEmpty() ? -1 : m_totals->last().at(0).toDouble(); }

    std::shared_ptr<FakeSalesReads> m_reads = std::make_shared<FakeSalesReads>();
    Json m_seed = Json::array();
    std::unique_ptr<SaleSession> m_session;
    // Declared after m_session, so it is destroyed before the session it works on.
    std::unique_ptr<ProductShowWidgetState> m_panel;
    std::unique_ptr<QSignalSpy> m_totals;
};

TEST_F(CartPanelStateTest, TypeOfServiceAtStart) {
    struct Case {
        std::optional<std::string> saved;
        std::optional<std::string> initial;
        bool withoutTwo;
        long long marked;
    };
    // The initial id wins over the saved one ("3" and "4" mark 4), and an empty initial id counts
    // as none ("3" and "" mark 3). With neither, service 2 is marked if it is there, otherwise the
    // first. A saved id that matches no service, "9", marks the first one and not 2.
    for (const Case& c :
         {Case{std::nullopt, std::nullopt, false, 2}, Case{std::nullopt, std::nullopt, true, 1},
          Case{"3", std::nullopt, false, 3}, Case{"9", std::nullopt, false, 1}, Case{"3", "4", false, 4},
          Case{"3", "", false, 3}}) {
        m_panel.reset();
        // The base fixture is cycled by hand so that each case starts from a new set-up; the last
        // SetUp is paired with the fixture's own TearDown. CartPanelStateTest::SetUp does not run
        // again, so the catalogue is seeded here.
        PosTest::TearDown();
        PosTest::SetUp();
        seedSalesCatalogue(*m_reads);
        if (c.withoutTwo)
            m_reads->typesOfService.erase(m_reads->typesOfService.begin() + 1);
        if (c.saved)
            Settings::instance().setString(SettingsKeys::selectedServiceId, *c.saved);
        open(c.initial);
        EXPECT_EQ(markedServiceId(), c.marked) << c.saved.value_or("-") << " " << c.initial.value_or("-");
        // All cases share one m_reads, so the list, which a case may have shortened, is emptied
        // before the next seeding.
        m_reads->typesOfService.clear();
    }
}

TEST_F(CartPanelStateTest, ChoosingAServiceReportsAndSavesIt) {
    auto& panel = open();
    QSignalSpy selected(&panel, &ProductShowWidgetState::serviceSelected);
    // The argument is a position, while the signal and the setting carry the id as text: position
    // 2 is service "3".
    panel.selectService(2);
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.at(0).at(0).toString(), "3");
    EXPECT_EQ(markedServiceId(), 3);
    EXPECT_EQ(Settings::instance().getString(SettingsKeys::selectedServiceId), "3");
    // From here on `panel` refers to a destroyed object; the check below goes through m_panel
    // instead.
    m_panel.reset();
    open(); // the next sales screen starts from it
    EXPECT_EQ(markedServiceId(), 3);
}

TEST_F(CartPanelStateTest, DefaultCustomerIsShownAndReported) {
    // Built by hand instead of through open(), because the spy on contactSelected must be attached
    // before start() reports the customer. m_totals stays null here, so lastTotal() can't be used
    // in this test.
    m_panel = std::make_unique<ProductShowWidgetState>(session(std::nullopt, 2),
                                                       ProductShowWidgetState::Collaborators{m_reads, nullptr});
    QSignalSpy selected(m_panel.get(), &ProductShowWidgetState::contactSelected);
    m_panel->start();
    m_reads->drain();
    EXPECT_EQ(m_panel->contactName(), "Fatima Al-Thani");
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.at(0).at(0).toLongLong(), 2);
}

TEST_F(CartPanelStateTest, CustomerSearchAndQuickAdd) {
    auto& panel = open();
    runTask(panel.searchContacts("555"));
    EXPECT_EQ(panel.contacts().size(), 1u);
    EXPECT_FALSE(panel.showAddContact());
    runTask(panel.searchContacts(""));
    EXPECT_TRUE(panel.contacts().empty());
    EXPECT_TRUE(panel.showAddContact());

    {
        LogCapture log;
        runTask(panel.quickAdd("Noor", "55509999")); // the fake refuses: no id
        EXPECT_TRUE(log.contains("❌ Error adding contact: Failed to add contact: refused"));
        EXPECT_TRUE(panel.showAddContact());
    }
    m_reads->addedContact.id = 7;
    m_reads->addedContact.name = "Noor";
    // Attached after the refused attempt, so the count of one belongs to the successful add alone.
    QSignalSpy selected(&panel, &ProductShowWidgetState::contactSelected);
    runTask(panel.quickAdd("Noor", "55509999"));
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.at(0).at(0).toLongLong(), 7);
    EXPECT_EQ(panel.contactName(), "Noor");
    EXPECT_FALSE(panel.showAddContact());
    const Json& sent = m_reads->addedContactMaps.back();
    std::vector<std::string> keys;
    for (const auto& [key, value] : sent.items())
        keys.push_back(key);
    // The expected order is not alphabetical, so this comparison also relies on Json keeping its
    // keys in the order they were inserted.
    EXPECT_EQ(keys, (std::vector<std::string>{"type", "first_name", "last_name", "mobile", "email",
                                              "address_line_1", "city", "state", "country", "zip_code"}));
    EXPECT_EQ(sent["first_name"], "Noor");
    EXPECT_EQ(sent["mobile"], "55509999");
    EXPECT_EQ(sent["zip_code"], "2002");
}

TEST_F(CartPanelStateTest, OvertakenCustomerSearchShowsNothing) {
    auto& panel = open();
    m_reads->holding = true;
    panel.searchContacts("Walk"); // not awaited, as the field starts them
    panel.searchContacts("555");
    // Both searches must be under way before either is answered; held calls are numbered in the
    // order they were made, so 0 is "Walk" and 1 is "555".
    ASSERT_EQ(m_reads->waiting().size(), 2u);
    m_reads->release(1); // the newer answer first
    FakeSalesReads::settle();
    m_reads->release(0);
    FakeSalesReads::settle();
    ASSERT_EQ(panel.contacts().size(), 1u);
    EXPECT_EQ(panel.contacts()[0].name, "Fatima Al-Thani");
}

TEST_F(CartPanelStateTest, LineControlsEditTheCartAndReportChangedTotals) {
    m_seed.push_back(cartLine(11, 5.5));
    auto& panel = open();
    EXPECT_EQ(lastTotal(), 5.5);

    const int reports = static_cast<int>(m_totals->size());
    panel.minus(0); // at 1: unchanged, and an unchanged sum reports nothing
    EXPECT_EQ(cart()[0]["quantity"], 1.0);
    EXPECT_EQ(m_totals->size(), reports);

    panel.plus(0);
    EXPECT_EQ(cart()[0]["quantity"], 2.0);
    EXPECT_EQ(lastTotal(), 11.0);
    // Zero, negative, non-numeric and empty texts all leave the quantity at 2.
    for (const char* ignored : {"0", "-1", "abc", ""})
        panel.submitQuantity(0, ignored);
    EXPECT_EQ(cart()[0]["quantity"], 2.0);
    panel.submitQuantity(0, "3");
    EXPECT_EQ(lastTotal(), 16.5);

    panel.commitPrice(0, "abc"); // no number: the price shown stays
    EXPECT_EQ(cart()[0]["price"], 5.5);
    panel.commitPrice(0, "10");
    EXPECT_EQ(cart()[0]["price"], 10.0);
    EXPECT_EQ(lastTotal(), 30.0);

    LineDialog dialog = panel.openDialog(0);
    dialog.description = "no sugar";
    dialog.fixedText = "2.5";
    // The fixed discount is taken from each unit, not from the line: (10 - 2.5) * 3 = 22.5, where
    // 30 - 2.5 would give 27.5. The cart keeps it as the text typed.
    panel.submitDialog(0, dialog);
    EXPECT_EQ(cart()[0]["description"], "no sugar");
    EXPECT_EQ(cart()[0]["discount"], "2.5");
    EXPECT_EQ(lastTotal(), 22.5);
    dialog.choose(LineDialog::Kind::Percentage);
    dialog.percentageText = "150";
    // The fixed text is still in the dialog, but the chosen kind decides. 150 % of 10 would make
    // the price -5, and the total stops at 0 instead.
    panel.submitDialog(0, dialog);
    EXPECT_EQ(lastTotal(), 0.0);
}

TEST_F(CartPanelStateTest, UnitsDefaultWithoutRecomputingAndChosenOnesPriceTheLine) {
    // Set before open(), which loads the variation. Line and variation both cost 1.25, so a dozen
    // comes to 12 * 1.25 = 15.
    m_reads->variations[0].spIncTax = "1.25";
    m_seed.push_back(cartLine(11, 1.25));
    auto& panel = open();
    ASSERT_EQ(panel.lines()[0]->units().size(), 2u);
    const int reports = static_cast<int>(m_totals->size());
    EXPECT_EQ(panel.unitShown(0), 0u); // the product's unit, written into the line
    EXPECT_EQ(cart()[0]["unit"]["id"], 1);
    EXPECT_EQ(m_totals->size(), reports);

    panel.chooseUnit(0, 1); // a dozen
    EXPECT_EQ(cart()[0]["price"], 15.0);
    EXPECT_EQ(lastTotal(), 15.0);
    EXPECT_EQ(panel.unitShown(0), 1u);
}

TEST_F(CartPanelStateTest, HiddenUnitKeyLoadsNoUnits) {
    AppGlobals::userRoles = {"unit"};
    m_seed.push_back(cartLine(11, 5.5));
    open();
    EXPECT_TRUE(m_panel->lines()[0]->units().empty());
    for (const auto& call : m_reads->calls)
        EXPECT_EQ(call.rfind("getUnits", 0), std::string::npos);
}

TEST_F(CartPanelStateTest, DeleteInTheMiddleKeepsTheOtherLinesDisplays) {
    m_seed.push_back(cartLine(11, 5.5));
    m_seed.push_back(cartLine(21, 20));
    m_seed.push_back(cartLine(31, 30));
    auto& panel = open();
    // These are copies of the pointers, so the comparisons after the removal check that the very
    // same line objects remain, not merely equal ones.
    const auto first = panel.lines()[0];
    const auto last = panel.lines()[2];
    const size_t loadsBefore = m_reads->calls.size();
    panel.remove(1);
    // Lets any load that the removal might have started run before the calls are counted.
    m_reads->drain();
    ASSERT_EQ(cart().size(), 2u);
    EXPECT_EQ(cart()[1]["variationId"], 31);
    EXPECT_EQ(panel.lines()[0], first);
    EXPECT_EQ(panel.lines()[1], last);
    EXPECT_EQ(panel.positionOf(last.get()), 1u);
    EXPECT_EQ(m_reads->calls.size(), loadsBefore); // nothing loaded again
    EXPECT_EQ(last->name(), "Meal Deal");
    EXPECT_EQ(lastTotal(), 35.5);

    panel.remove(0);
    // The remaining line has moved up to position 0, so the same position is removed twice.
    panel.remove(0);
    EXPECT_EQ(lastTotal(), 0.0);
    EXPECT_TRUE(panel.lines().empty());
}

TEST_F(CartPanelStateTest, LineDisplaysByWhatTheirLoadsFind) {
    m_seed.push_back(cartLine(21, 20));               // variable: product - variation
    m_seed.push_back(cartLine(41, 4));                // inactive product
    m_seed.push_back(cartLine(999, 1));               // unknown variation
    m_seed.push_back(Json{{"variationId", nullptr}}); // "null": not shown
    auto& panel = open();
    using Status = CartLineWidgetState::Status;
    EXPECT_EQ(panel.lines()[0]->status(), Status::ready);
    EXPECT_EQ(panel.lines()[0]->name(), "Shirt - Small");
    EXPECT_EQ(panel.lines()[1]->status(), Status::notSellable);
    EXPECT_EQ(panel.lines()[1]->name(), "DUMMY");
    EXPECT_EQ(panel.lines()[2]->status(), Status::failed);
    EXPECT_FALSE(panel.lines()[2]->errorText().empty());
    EXPECT_EQ(panel.lines()[3]->status(), Status::hidden);
}

} // namespace
