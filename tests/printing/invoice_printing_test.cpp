/*
 * Checks how a sale is split into kitchen tickets and customer receipts, which saved printer gets
 * which ticket, and what an edited order reports as changed. The first fixture runs
 * InvoicePrinting with fake look-ups and a sender that records into m_sent; describe() then
 * flattens every record into one line of text to compare. The second fixture takes the full path
 * from the saved settings and local store through the real layouts to fake network printers, and
 * checks bytes, timing and errors there. In both, the printers must be saved in Settings before a
 * print is run.
 */
#include "byte_text.h"
#include "controller/product_controller.h"
#include "cups_fixture.h"
#include "escpos_decoder.h"
#include "fake_receipt_printer.h"
#include "fake_ticket_lookups.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "printing/invoice_printing.h"

#include "controller/store_ticket_lookups.h"
#include "sale_fixture.h"

#include <QElapsedTimer>

#include <stdexcept>

using namespace std::chrono_literals;

namespace {

using Lines = std::vector<std::string>;

// What the recording sender was handed.
struct Sent {
    Json data;
    std::string printer;
    std::string kind;
    bool modified = false;
    std::string title;
    DrawerPulse pulse = DrawerPulse::open;
};

// The description is an explicit null, so a plain sale also covers a key that is present without
// text.
Json product(long long variationId, double quantity) {
    return Json{{"variation_id", variationId},
                {"product_id", variationId - 100},
                {"quantity", quantity},
                {"description", nullptr}};
}

// The ids are mixed on purpose: service and table are integers while the waiter is the text "5",
// so an ordinary sale covers both forms.
Json payloadOf(std::vector<Json> products) {
    return Json{{"sells", Json{{"invoice_no", "W00007"},
                               {"types_of_service_id", 2},
                               {"res_waiter_id", "5"},
                               {"res_table_id", 12},
                               {"products", products}}}};
}

// flags holds bare JSON members without braces, and the comma is added only when there are some,
// so the record stays valid JSON either way. The name is pasted in unescaped and must not contain
// quotes.
std::string printer(const std::string& name, const std::string& flags) {
    return R"({"name":")" + name + R"(","vendorId":null,"productId":null)" +
           (flags.empty() ? "" : "," + flags) + "}";
}

// "Kitchen A 3: Burger x2 unchanged, ..." or "Customer B" ("Customer B, no pulse").
std::string describe(const Sent& sent) {
    std::string out = sent.kind + " " + sent.printer;
    // Tickets of another kind return here, before the kitchen keys are read, so their data need
    // not have them.
    if (sent.kind != "Kitchen")
        return sent.pulse == DrawerPulse::none ? out + ", no pulse" : out;
    out += " " + sent.data["kitchen_id"].dump() + ":";
    // A missing name shows as "?", but modification and qty must be present. dump() keeps the
    // fraction of a real, so a quantity of 2 held as a double reads "2.0" in the expected texts.
    for (const Json& line : sent.data["kitchen_print_data"])
        out += " " + line.value("name", std::string("?")) + " " + line["modification"].get<std::string>() +
               " " + line["qty"].dump();
    return out;
}

} // namespace

class InvoicePrintingTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        m_lookups.services = {{2, "Dine In"}};
        m_lookups.waiters = {{5, "Ahmed"}};
        m_lookups.tables = {{12, "T12"}};
        // The last argument is the kitchen. Burger and Soup share kitchen 3, so they end up on one
        // ticket; Tea is in 1 and Cake in 2. Juice has -1, which the tests expect to come out as
        // kitchen 0.
        m_lookups.addProduct(101, "Burger", "Large", 3);
        m_lookups.addProduct(102, "Tea", "DUMMY", 1);
        m_lookups.addProduct(103, "Soup", "Bowl", 3);
        m_lookups.addProduct(104, "Cake", "Slice", 2);
        m_lookups.addProduct(105, "Juice", "Cup", -1);
    }

    // Replaces the whole saved list. The order of the records matters, since kitchens are dealt to
    // the kitchen printers in that order.
    void printers(const std::vector<std::string>& records) {
        Settings::instance().setStringList(SettingsKeys::savedPrinters, records);
    }

    // Runs one print to its end and returns the tickets as text in the order they were sent. If
    // the run throws, nothing is returned, but m_sent still holds what was recorded up to then.
    Lines print(const Json& payload, bool customer = true, bool modified = false,
                const Json& previous = Json::array(), const std::string& title = "",
                DrawerPulse pulse = DrawerPulse::open) {
        // Makes m_sent describe the latest run alone, so references into it from an earlier run
        // are no longer valid after this.
        m_sent.clear();
        // The lambda is not a coroutine itself. It passes its arguments to a static one that takes
        // them by value, so they live in that coroutine's frame and do not depend on the lambda's
        // captures. The list of unreachable printers is dropped because nothing connects here.
        InvoicePrinting printing(m_lookups,
                                 [this](Json data, SavedPrinter target, std::string kind, bool changed,
                                        std::string ticketTitle, std::shared_ptr<UnreachablePrinters>,
                                        DrawerPulse ticketPulse) {
                                     return record(this, std::move(data), std::move(target), std::move(kind),
                                                   changed, std::move(ticketTitle), ticketPulse);
                                 });
        runTask(printing.print(payload, customer, modified, previous, title, pulse));
        Lines lines;
        for (const Sent& sent : m_sent)
            lines.push_back(describe(sent));
        return lines;
    }

    // The recording sender; throws at the m_failAt-th ticket.
    static QCoro::Task<TicketSendResult> record(InvoicePrintingTest* test, Json data, SavedPrinter target,
                                                std::string kind, bool modified, std::string title,
                                                DrawerPulse pulse) {
        // Recorded before the check below, so a ticket that fails is counted in m_sent as well.
        test->m_sent.push_back(
            {std::move(data), target.name(), std::move(kind), modified, std::move(title), pulse});
        if (test->m_failAt && test->m_sent.size() == test->m_failAt)
            throw std::runtime_error("layout failed");
        co_return TicketSendResult{true, {}};
    }

    FakeTicketLookups m_lookups;
    std::vector<Sent> m_sent;
    // Counts from one; zero means that no ticket fails.
    size_t m_failAt = 0;
};

TEST_F(InvoicePrintingTest, KitchensAreDealtByTheirPlaceInTheSale) {
    const std::string both = R"("active":true,"kitchen":true)";
    printers({printer("A", both), printer("B", both), printer("C", R"("active":true,"customer":true)")});
    // Kitchens are numbered by first appearance, not by id: 3 is place 0, 1 is place 1 and 2 is
    // place 2. With two kitchen printers, place modulo 2 gives A, B, A. Soup joins Burger's ticket
    // because kitchen 3 is already there, and the receipt comes last.
    EXPECT_EQ(print(payloadOf({product(101, 2), product(102, 1), product(103, 1), product(104, 1)})),
              (Lines{"Kitchen A 3: Burger unchanged 2.0 Soup unchanged 1.0", "Kitchen B 1: Tea unchanged 1.0",
                     "Kitchen A 2: Cake unchanged 1.0", "Customer C"}));
    // One kitchen goes to the first printer whatever its id. A reprint's
    // receipt is asked not to open the drawer.
    EXPECT_EQ(print(payloadOf({product(104, 1)}), true, false, Json::array(), " Reprint ", DrawerPulse::none),
              (Lines{"Kitchen A 2: Cake unchanged 1.0", "Customer C, no pulse"}));
    // The title goes to kitchen tickets and receipts alike, with its spaces kept.
    for (const Sent& sent : m_sent)
        EXPECT_EQ(sent.title, " Reprint ") << sent.kind;
    // No kitchen id, or a product the store no longer has: kitchen 0, no name.
    EXPECT_EQ(print(payloadOf({product(105, 1), product(199, 2)})),
              (Lines{"Kitchen A 0: Juice unchanged 1.0 ? unchanged 2.0", "Customer C"}));
    // What is not known about a product is left out of its line, not written as null or as empty
    // text.
    const Json& unknown = m_sent[0].data["kitchen_print_data"][1];
    EXPECT_FALSE(unknown.contains("name") || unknown.contains("variation_name") ||
                 unknown.contains("kitchen_id"))
        << unknown.dump();
    // The ticket carries names where the sale had ids: service 2, waiter "5" and table 12 have
    // been looked up.
    EXPECT_EQ(m_sent[0].data["invoice_no"], "W00007");
    EXPECT_EQ(m_sent[0].data["type_of_service"], "Dine In");
    EXPECT_EQ(m_sent[0].data["waiter_name"], "Ahmed");
    EXPECT_EQ(m_sent[0].data["table_name"], "T12");
}

// Only the JSON value true switches a printer on; copies default to one.
TEST_F(InvoicePrintingTest, PrinterFlagsAndCopies) {
    struct Case {
        const char* name;
        std::vector<std::string> records;
        bool customer;
        Json payload;
        Lines expected;
        // Left empty, the log is not checked for that case.
        std::string logged = "";
    };
    const Json sale = payloadOf({product(101, 1)});
    // In the first case A has the text "true" and the number 1 as flags and B has no active flag,
    // so no kitchen is printed, yet the receipt still goes to C. In the copies case A's 0 and C's
    // -1 both print nothing, while B prints twice. With customer copies off, the receipt is held
    // back although the printer's own flag allows it.
    const std::vector<Case> cases = {
        {"flags that are not true",
         {printer("A", R"("active":"true","kitchen":1,"customer":"true")"), printer("B", R"("kitchen":true)"),
          printer("C", R"("active":true,"customer":true)")},
         true,
         sale,
         {"Customer C"},
         "⚠️ No active kitchen printers found."},
        {"one printer for both",
         {printer("A", R"("active":true,"kitchen":true,"customer":true)")},
         true,
         sale,
         {"Kitchen A 3: Burger unchanged 1.0", "Customer A"},
         "🖨️ Active kitchen printers found: [\"A\"]"},
        {"copies",
         {printer("A", R"("active":true,"kitchen":true,"kitchenCopies":0)"),
          printer("B", R"("active":true,"customer":true,"customerCopies":2)"),
          printer("C", R"("active":true,"customer":true,"customerCopies":-1)")},
         true,
         sale,
         {"Customer B", "Customer B"}},
        {"customer copies off",
         {printer("A", R"("active":true,"kitchen":true,"customer":true)")},
         false,
         sale,
         {"Kitchen A 3: Burger unchanged 1.0"}},
        {"no products: no kitchen stage",
         {printer("A", R"("active":true,"kitchen":true,"customer":true)")},
         true,
         Json{{"sells", Json{{"invoice_no", "W1"}, {"products", nullptr}}}},
         {"Customer A"}},
        {"no saved printers", {}, true, sale, {}, "❌ No saved printers available."},
    };
    for (const auto& c : cases) {
        // A new capture for each case, so a message logged by an earlier case cannot satisfy a
        // later one.
        LogCapture log;
        printers(c.records);
        EXPECT_EQ(print(c.payload, c.customer), c.expected) << c.name;
        if (!c.logged.empty())
            EXPECT_TRUE(log.contains(c.logged)) << c.name << "\n" << log.all();
    }
}

TEST_F(InvoicePrintingTest, EditedOrderShowsWhatChangedPerVariation) {
    printers({printer("A", R"("active":true,"kitchen":true,"kitchenCopies":2)")});
    // Maps variation ids, as text, to the quantity ordered before. The values come as an integer,
    // a text and a real, and all three have to compare as plain numbers.
    const Json previous = Json{{"101", 2}, {"103", "2"}, {"104", 2.0}};
    LogCapture log;
    // Burger 2 -> 3, Soup 2 -> 2, Cake dropped, Juice new.
    print(payloadOf({product(101, 3), product(103, 2), product(105, 1)}), false, true, previous);
    // Each kitchen twice (two copies).
    ASSERT_EQ(m_sent.size(), 6u);
    // A changed line shows the difference, 3 - 2 = 1, while an unchanged one keeps its full
    // quantity of 2. The two copies of a kitchen follow each other, so the next kitchens start at
    // indexes 2 and 4.
    EXPECT_EQ(describe(m_sent.at(0)), "Kitchen A 3: Burger increased 1.0 Soup unchanged 2.0");
    EXPECT_EQ(describe(m_sent.at(2)), "Kitchen A 0: Juice added 1.0");
    // Cake is found only in the previous quantities, so it is reported with all of its former 2,
    // after the kitchens of the current sale.
    EXPECT_EQ(describe(m_sent.at(4)), "Kitchen A 2: Cake removed 2.0");
    EXPECT_TRUE(m_sent.at(0).modified);
    const Json& removed = m_sent.at(4).data["kitchen_print_data"][0];
    // The sale has no Cake line and the previous data holds just a quantity, so the product id has
    // to come from elsewhere than these two. The removed line is built afresh, which is why it has
    // an invoice number and no description.
    EXPECT_EQ(removed["product_id"], 4);
    EXPECT_EQ(removed["invoice_no"], "W00007");
    EXPECT_FALSE(removed.contains("description"));

    // A kitchen whose lines are all unchanged gets nothing, once per copy.
    log.clear();
    // The same totals as before in another order of lines, which must not count as a change.
    print(payloadOf({product(103, 2), product(101, 2), product(104, 2)}), false, true, previous);
    EXPECT_TRUE(m_sent.empty());
    int skipped = 0;
    for (const auto& line : log.lines())
        skipped += line == "All items unchanged, skipping kitchen print.";
    // Kitchens 3 and 2, two copies each: 2 x 2 = 4 messages.
    EXPECT_EQ(skipped, 4);
}

// The stores keep one total per variation: its lines are compared together
// and the last one carries the change.
TEST_F(InvoicePrintingTest, OneVariationOnTwoLines) {
    printers({printer("A", R"("active":true,"kitchen":true)")});
    struct Case {
        Json previous;
        std::string expected;
    };
    // The sale has lines of 1 and 2, a total of 3. Against 3 nothing changed and no ticket is
    // sent; against 2 the last line shows 3 - 2 = 1 more; against 4.5 it shows 4.5 - 3 = 1.5 less.
    // Without a previous total there is nothing to compare, so both lines are added with their own
    // quantities.
    const std::vector<Case> cases = {
        {Json{{"101", 3.0}}, ""},
        {Json{{"101", 2.0}}, "Kitchen A 3: Burger unchanged 1.0 Burger increased 1.0"},
        {Json{{"101", 4.5}}, "Kitchen A 3: Burger unchanged 1.0 Burger decreased 1.5"},
        {Json::object(), "Kitchen A 3: Burger added 1.0 Burger added 2.0"},
    };
    for (const auto& c : cases) {
        const Lines sent = print(payloadOf({product(101, 1), product(101, 2)}), false, true, c.previous);
        // An empty expected text stands for no ticket at all, which differs from a list holding
        // one empty text.
        EXPECT_EQ(sent, c.expected.empty() ? Lines{} : Lines{c.expected}) << c.previous.dump();
    }
}

TEST_F(InvoicePrintingTest, PreviousQuantitiesAreReadFromTheirTextForms) {
    using Previous = std::vector<std::pair<long long, double>>;
    // A key that is not a number becomes id 0 but keeps its quantity, and a value that is neither
    // a number nor numeric text becomes 0. No entry is dropped, and the pairs keep the order in
    // which the keys were written.
    EXPECT_EQ(
        InvoicePrinting::previousQuantities(Json{{"101", "2.5"}, {"x", 3}, {"102", "many"}, {"103", true}}),
        (Previous{{101, 2.5}, {0, 3}, {102, 0}, {103, 0}}));
    // Anything but an object gives no previous quantities. The empty array that print() passes by
    // default relies on this.
    EXPECT_EQ(InvoicePrinting::previousQuantities(Json::array({1, 2})), Previous{});
    EXPECT_EQ(InvoicePrinting::previousQuantities(nullptr), Previous{});
}

TEST_F(InvoicePrintingTest, NamesOnTheKitchenTicket) {
    printers({printer("A", R"("active":true,"kitchen":true)")});
    struct Case {
        const char* name;
        Json service, waiter, table;
        // The look-ups that are to fail in this case.
        std::set<std::string> failing;
        std::vector<std::string> names;
    };
    // Service and waiter accept an integer or a text holding one, as "2" and "5" show, but the
    // table takes only an integer: 12 is found and the text "12" is not. An unknown or unusable id
    // gives an empty name, while a failed look-up prints an error text in its place and the ticket
    // still goes out.
    const std::vector<Case> cases = {
        {"integers and texts holding them", 2, "5", 12, {}, {"Dine In", "Ahmed", "T12"}},
        {"not numbers", "null", "Ahmed", "12", {}, {"", "", ""}},
        {"unknown ids", 9, 9, 9, {}, {"", "", ""}},
        {"reals are no ids", 2.0, 5.5, 12.0, {}, {"", "", ""}},
        {"failing look-ups",
         "2",
         5,
         12,
         {"service", "waiter", "table"},
         {"Error loading service", "Error loading waiter", "Error loading table"}},
    };
    for (const auto& c : cases) {
        Json payload = payloadOf({product(101, 1)});
        payload["sells"]["types_of_service_id"] = c.service;
        payload["sells"]["res_waiter_id"] = c.waiter;
        payload["sells"]["res_table_id"] = c.table;
        // Set for every case because the look-ups are shared between them; the empty set switches
        // the failures off again.
        m_lookups.failing = c.failing;
        LogCapture log;
        print(payload);
        ASSERT_EQ(m_sent.size(), 1u) << c.name;
        const Json& ticket = m_sent[0].data;
        // Reading the values as strings also demands that a name not found is an empty text and
        // not null.
        EXPECT_EQ((std::vector<std::string>{ticket["type_of_service"], ticket["waiter_name"],
                                            ticket["table_name"]}),
                  c.names)
            << c.name;
        if (!c.failing.empty())
            EXPECT_TRUE(log.contains("❌ Error fetching waiter: store offline")) << c.name;
    }
}

// A ticket that cannot be made ends the run: the tickets before it stay
// sent, the ones after it are not tried, and the caller gets the error.
TEST_F(InvoicePrintingTest, AnErrorWhileMakingATicketEndsTheRun) {
    printers(
        {printer("A", R"("active":true,"kitchen":true)"), printer("B", R"("active":true,"customer":true)")});
    // The sale would make three kitchen tickets and a receipt. Failing at the second leaves two
    // records: the ticket that was sent and the one that failed.
    m_failAt = 2;
    EXPECT_THROW(print(payloadOf({product(101, 1), product(102, 1), product(104, 1)})), std::runtime_error);
    EXPECT_EQ(m_sent.size(), 2u);
}

// Through the real sender, layouts and local store, to printers on 127.0.0.1.
class InvoicePrintingWireTest : public CupsFixture {
protected:
    void SetUp() override {
        CupsFixture::SetUp();
        // A skip in the base class only ends its own SetUp, so without this check the set-up would
        // go on without what the base prepares.
        if (IsSkipped())
            return;
        seedSaleCatalogue(2, {});
        // Gives product 2 a kitchen of its own, so that the sale makes two kitchen tickets and not
        // one.
        ASSERT_TRUE(runTask(ProductController().updateKitchenId(2, 4)));
        // The timing limits in the unreachable printer test are built on this one second.
        Settings::instance().setDouble(SettingsKeys::printerConnectTimeoutSeconds, 1.0);
    }
    // The comma before flags is always written, so flags must not be empty. All printers made here
    // share a name and address and differ only by port.
    static std::string network(int port, const std::string& flags) {
        return R"({"name":"IP Printer","ip":"127.0.0.1","port":)" + std::to_string(port) + "," + flags + "}";
    }
    // Product 2 has a variation name and product 1 has none, which lets the tests look for
    // "Product 2 - Regular".
    static Json sale() {
        Json first = product(101, 1), second = product(102, 2);
        first["product_name"] = "Product 1";
        second["product_name"] = "Product 2";
        second["variation_name"] = "Regular";
        return Json{{"sells", Json{{"invoice_no", "W00009"},
                                   {"products", Json::array({first, second})},
                                   {"payments", Json::array({Json{{"amountReceived", 50}}})}}}};
    }
};

TEST_F(InvoicePrintingWireTest, KitchenTicketsAndReceiptReachThePrinters) {
    FakeReceiptPrinter kitchen, counter;
    Settings::instance().setStringList(SettingsKeys::savedPrinters,
                                       {network(kitchen.port(), R"("active":true,"kitchen":true)"),
                                        network(counter.port(), R"("active":true,"customer":true)")});
    runTask(DemoPrinter::printInvoice(StoreTicketLookups::shared(), sale(), true, false, Json::object(), ""));
    // Each ticket uses a connection of its own, so the kitchen printer must see two end. The bytes
    // are read only after that, when they are complete.
    ASSERT_TRUE(kitchen.waitForEnded(2, 5s));
    ASSERT_TRUE(counter.waitForEnded(1, 5s));
    const auto tickets = kitchen.connections();
    const std::string first = EscPosDecoder().text(tickets.at(0).bytes);
    const std::string second = EscPosDecoder().text(tickets.at(1).bytes);
    EXPECT_NE(first.find("Product 1"), std::string::npos) << first;
    EXPECT_EQ(first.find("Product 2"), std::string::npos) << first;
    EXPECT_NE(second.find("Product 2 - Regular"), std::string::npos) << second;
    const QByteArray receipt = counter.connections().at(0).bytes;
    // Both ends of the receipt are compared as exact bytes, since these are commands to the
    // printer; the product line is looked for in the decoded text.
    EXPECT_TRUE(receipt.startsWith(bytesOf("1b 40 1c 2e")));
    EXPECT_TRUE(receipt.endsWith(bytesOf("1b 70 00 19 fa 0a 0a 0a 0a 0a 1d 56 30")));
    EXPECT_NE(EscPosDecoder().text(receipt).find("Product 2 - Regular"), std::string::npos);
}

// A printer that does not answer costs one connect timeout per run, not one
// per ticket; the next run tries it again.
TEST_F(InvoicePrintingWireTest, AnUnreachablePrinterIsWaitedForOncePerRun) {
    FakeReceiptPrinter hanging(FakeReceiptPrinter::Mode::hang);
    // One printer serves both kinds, so the receipt too meets the printer that failed for the
    // kitchens.
    Settings::instance().setStringList(
        SettingsKeys::savedPrinters,
        {network(hanging.port(), R"("active":true,"kitchen":true,"customer":true)")});
    for (int run = 0; run < 2; ++run) {
        LogCapture log;
        QElapsedTimer timer;
        timer.start();
        runTask(DemoPrinter::printInvoice(StoreTicketLookups::shared(), sale(), true, false, Json::object(), ""));
        const qint64 elapsed = timer.elapsed();
        // Three tickets: two kitchens and the receipt.
        int failures = 0;
        for (const auto& line : log.lines())
            failures += line == "Failed to connect to network printer: Error. Printer connection timeout";
        // All three tickets report the failure, although only the first of them waits for it.
        EXPECT_EQ(failures, 3) << log.all();
        // One timeout is 1000 ms, and 950 leaves room for timer inaccuracy. A second wait would
        // reach about 2000 ms and break the upper limit. The lower limit in the second run shows
        // that the printer is tried again and not remembered as unreachable.
        EXPECT_GE(elapsed, 950) << "run " << run;
        EXPECT_LT(elapsed, 1900) << "run " << run;
    }
}

// A layout error after a ticket went out reaches the caller; that ticket
// stays printed.
TEST_F(InvoicePrintingWireTest, AGeneratorErrorAfterEarlierTickets) {
    FakeReceiptPrinter kitchen;
    Settings::instance().setStringList(
        SettingsKeys::savedPrinters,
        {network(kitchen.port(), R"("active":true,"kitchen":true,"customer":true)")});
    Json broken = sale();
    // Text where an amount belongs. The kitchen tickets are made without trouble, and the
    // receipt's layout is the one that throws.
    broken["sells"]["discount_amount"] = "a lot";
    EXPECT_THROW(runTask(DemoPrinter::printInvoice(StoreTicketLookups::shared(), broken, true, false, Json::object(), "")), std::exception);
    ASSERT_TRUE(kitchen.waitForEnded(3, 5s));
    const auto connections = kitchen.connections();
    EXPECT_NE(EscPosDecoder().text(connections.at(0).bytes).find("KITCHEN ORDER"), std::string::npos);
    EXPECT_NE(EscPosDecoder().text(connections.at(1).bytes).find("KITCHEN ORDER"), std::string::npos);
    // The receipt's connection was opened and closed without a ticket.
    EXPECT_EQ(connections.at(2).bytes, bytesOf("1b 40"));
}
