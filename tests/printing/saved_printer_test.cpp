/*
 * Tests the saved printer records, which are kept as a list of JSON texts in the settings. Records
 * are made by installed, network or fromText, changed by setters, and written and read as a list
 * by saveAll and loadAll. Comparing toText pins the order of the keys as well as their values, so
 * moving a key counts as a change. The other tests cover what the readers make of missing or odd
 * values and of entries that are no records.
 */
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "pos_test.h"
#include "printing/saved_printer.h"

class SavedPrinterTest : public PosTest {};

// The set-up writes records with fixed keys and appends each flag when it is
// first switched; the list survives the settings file in order and byte for
// byte, unknown keys included.
TEST_F(SavedPrinterTest, RecordsKeepTheirKeysInOrderThroughTheSettings) {
    SavedPrinter installed = SavedPrinter::installed("EPSON_TM_T20");
    EXPECT_EQ(installed.toText(), R"({"name":"EPSON_TM_T20","vendorId":null,"productId":null})");

    // The address is stored as typed, leading blank included.
    SavedPrinter network = SavedPrinter::network(" 192.168.1.50", 9100);
    EXPECT_EQ(network.toText(), R"({"name":"IP Printer","ip":" 192.168.1.50","port":9100,)"
                                R"("vendorId":"No Vendor","productId":"No Product Id"})");

    // The order of these calls is the order of the keys expected below: a setter appends its key
    // the first time and afterwards changes it in place.
    installed.setCustomer(true);
    installed.setKitchen(true);
    installed.setKitchenCopiesText("2");
    installed.setActive(true);
    installed.setCustomerCopiesText("two"); // not a number: stored as 0
    EXPECT_EQ(installed.toText(),
              R"({"name":"EPSON_TM_T20","vendorId":null,"productId":null,"customer":true,)"
              R"("kitchen":true,"kitchenCopies":2,"active":true,"customerCopies":0})");
    // Switching the kitchen off keeps its key in place as false but removes kitchenCopies; the
    // customer's copies are untouched.
    installed.setKitchen(false);
    EXPECT_EQ(installed.toText(),
              R"({"name":"EPSON_TM_T20","vendorId":null,"productId":null,"customer":true,)"
              R"("kitchen":false,"active":true,"customerCopies":0})");

    const auto foreign = SavedPrinter::fromText(R"({"name":"Bar","note":"upstairs","active":true})");
    ASSERT_TRUE(foreign);
    SavedPrinter::saveAll({installed, network, *foreign});

    // A second Settings object on the same file shows that saveAll has reached the disk, not just
    // the instance in memory.
    Settings reopened(Settings::instance().filePath());
    const auto texts = reopened.getStringList(SettingsKeys::savedPrinters);
    ASSERT_TRUE(texts);
    EXPECT_EQ(*texts, (std::vector<std::string>{installed.toText(), network.toText(), foreign->toText()}));
    const auto loaded = SavedPrinter::loadAll();
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0].toText(), installed.toText());
    EXPECT_EQ(loaded[2].toText(), R"({"name":"Bar","note":"upstairs","active":true})");
}

// The name "IP Printer" does not make a network printer; it takes an address that is more than
// blanks. A port may be a numeric text, so "9102" counts while "abc" falls back to 9100. Flags are
// on only for a JSON true, not for "true" or 1, and a stored copies value of 0 is kept rather than
// replaced by the default.
TEST_F(SavedPrinterTest, ReadersTakeTheDefaultsOfMissingOrOddValues) {
    struct Case {
        const char* record;
        bool network;
        long long port;
        bool kitchen;
        long long kitchenCopies; // with 1 for a missing value
        bool active;
    };
    const std::vector<Case> cases = {
        {R"({"name":"Counter","vendorId":null,"productId":null})", false, 9100, false, 1, false},
        {R"({"name":"IP Printer","ip":"10.0.0.9","port":9101})", true, 9101, false, 1, false},
        {R"({"name":"IP Printer","ip":"10.0.0.9"})", true, 9100, false, 1, false},
        {R"({"name":"IP Printer","ip":"10.0.0.9","port":"abc"})", true, 9100, false, 1, false},
        {R"({"name":"IP Printer","ip":"10.0.0.9","port":"9102"})", true, 9102, false, 1, false},
        {R"({"name":"IP Printer","ip":"10.0.0.9","port":9100.5})", true, 9100, false, 1, false},
        {R"({"name":"IP Printer","ip":"  "})", false, 9100, false, 1, false},
        {R"({"name":"IP Printer","ip":""})", false, 9100, false, 1, false},
        {R"({"name":"IP Printer","ip":null})", false, 9100, false, 1, false},
        {R"({"name":"K","kitchen":true,"kitchenCopies":0,"active":true})", false, 9100, true, 0, true},
        {R"({"name":"K","kitchen":"true","kitchenCopies":"3","active":1})", false, 9100, false, 1, false},
    };
    for (const auto& c : cases) {
        const auto printer = SavedPrinter::fromText(c.record);
        ASSERT_TRUE(printer) << c.record;
        EXPECT_EQ(printer->isNetwork(), c.network) << c.record;
        EXPECT_EQ(printer->port(), c.port) << c.record;
        EXPECT_EQ(printer->kitchen(), c.kitchen) << c.record;
        EXPECT_EQ(printer->kitchenCopies(1), c.kitchenCopies) << c.record;
        EXPECT_EQ(printer->active(), c.active) << c.record;
    }
    // The sample print counts a missing copies value as none.
    EXPECT_EQ(SavedPrinter::fromText(R"({"customer":true})")->customerCopies(0), 0);
    // isNetwork looks past blanks, but ip returns them unchanged.
    EXPECT_EQ(SavedPrinter::fromText(R"({"ip":" 10.0.0.9 "})")->ip(), " 10.0.0.9 ");
}

// "[1,2]" is valid JSON but no object, so it is skipped like the unreadable text, and the records
// around it keep their order. A missing list reads as empty.
TEST_F(SavedPrinterTest, AnEntryThatIsNotAnObjectIsSkipped) {
    LogCapture log;
    Settings::instance().setStringList(SettingsKeys::savedPrinters,
                                       {R"({"name":"A"})", "not json", "[1,2]", R"({"name":"B"})"});
    const auto printers = SavedPrinter::loadAll();
    ASSERT_EQ(printers.size(), 2u);
    EXPECT_EQ(printers[0].name(), "A");
    EXPECT_EQ(printers[1].name(), "B");
    EXPECT_TRUE(log.contains("not json"));

    Settings::instance().remove(SettingsKeys::savedPrinters);
    EXPECT_TRUE(SavedPrinter::loadAll().empty());
}
