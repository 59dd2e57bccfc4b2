/*
 * Checks the receipt line switches from three sides: the widgets of an opened section, the keys in
 * the settings file, and the lines of a receipt built from a small sale. The three meet only in
 * the Settings singleton, so a click in the section reaches the file and the next receipt without
 * anything being handed over. One ordered table of keys and labels supplies the expected screen
 * content, and its keys also serve as the object names by which the tests find a switch.
 */
#include "fake_ticket_lookups.h"
#include "helpers/settings.h"
#include "printing/customer_receipt.h"
#include "screens/setting_widget/printer_customization_settings.h"
#include "shell_fixture.h"
#include "ticket_lines.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLayout>

namespace {

// The order is part of the expectation, since the whole list is compared with what the layout
// yields. A new switch has to be entered at its screen position, and the divider count in the
// first test grows with it.
const std::vector<std::pair<std::string, std::string>> switchesInOrder{
    {"print_showTotalItems", "Total Items (عدد الأصناف)"},
    {"print_showTotalQuantity", "Total Quantity (الكمية الإجمالية)"},
    {"print_showSubtotal", "Subtotal (الإجمالي الفرعي)"},
    {"print_showDiscount", "Discount (الخصم)"},
    {"print_showGivenAmount", "Given Amount (المبلغ المستلم)"},
    {"print_showChangeReturn", "Change Return (المبلغ المرجع)"},
    {"print_showFinalTotal", "Total (المجموع النهائي)"},
};

// The settings file's keys that name a receipt line.
std::vector<std::string> storedSwitchKeys(const std::string& path) {
    Settings::instance().flush(); // the writer thread's changes first
    QFile file(QString::fromStdString(path));
    // A file that cannot be opened gives an empty list, so to the caller it looks the same as a
    // file without switch keys.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const Json all = Json::parse(file.readAll().toStdString());
    std::vector<std::string> keys;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The value is dumped as JSON, so a stored boolean gives "=false" while a stored string
    // would keep its quotes and fail the comparison.
    for (const auto& [key, value] : all.items())
        if (key.rfind("print_show", 0) == 0)
            keys.push_back(key + "=" + value.dump());
    return keys;
}

// The lines of a customer receipt of a small cash sale paid with change.
std::vector<std::string> receiptLines() {
    FakeTicketLookups lookups;
    // 20 received for a total of 12.5 leaves 7.50 of change, the amount the receipt test looks
    // for.
    const Json sale{{"invoice_no", "W00001"},
                    {"payments", Json::array({Json{{"amountReceived", 20}}})},
                    {"final_total", 12.5},
                    {"products", Json::array({Json{{"product_name", "Tea"},
                                                   {"quantity", 1},
                                                   {"unit_price", 12.5},
                                                   {"unit_price_inc_tax", 12.5}}})}};
    return ticketLines(runTask(CustomerReceipt(lookups).build(Json{{"sells", sale}}, "")));
}

// Looks for a part of a line, so callers need not know its padding, and a label without an amount
// is enough to prove that the line is absent.
bool mentions(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&text](const std::string& line) { return line.find(text) != std::string::npos; });
}

} // namespace

class PrinterCustomizationSettingsTest : public ShellTest {
protected:
    PrinterCustomizationSettings* openSection() {
        auto* section = own(new PrinterCustomizationSettings());
        section->show();
        return section;
    }
};

// The heading, the grey line, then the seven switches in screen order, all on
// while nothing is stored.
TEST_F(PrinterCustomizationSettingsTest, AFreshInstallShowsEverySwitchOnInScreenOrder) {
    PrinterCustomizationSettings* section = openSection();
    std::vector<std::string> texts;
    std::vector<std::pair<std::string, std::string>> switches;
    int dividers = 0;
    for (int i = 0; i < section->layout()->count(); ++i) {
        QWidget* item = section->layout()->itemAt(i)->widget();
        // Labels and check boxes are recognised first and every other widget counts as a divider.
        // Layout items that hold no widget, such as spacers, are passed over.
        if (auto* label = qobject_cast<QLabel*>(item))
            texts.push_back(label->text().toStdString());
        else if (auto* check = qobject_cast<QCheckBox*>(item)) {
            switches.emplace_back(check->objectName().toStdString(), check->text().toStdString());
            EXPECT_TRUE(check->isChecked()) << check->objectName().toStdString();
        } else if (item)
            ++dividers;
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Receipt Content Customization",
                                               "Select which information to include on printed receipts"}));
    EXPECT_EQ(switches, switchesInOrder);
    // Seven switches with one divider between neighbours make six.
    EXPECT_EQ(dividers, 6) << "none below the last switch";
    // The last layout item is not a switch, so the last switch sits at count - 2.
    auto* last = section->layout()->itemAt(section->layout()->count() - 2)->widget();
    EXPECT_EQ(last ? last->objectName().toStdString() : "", "print_showFinalTotal");
}

TEST_F(PrinterCustomizationSettingsTest, ASwitchWritesOnlyItsKeyAndReopeningShowsIt) {
    const std::string path = Settings::instance().filePath();
    PrinterCustomizationSettings* section = openSection();
    EXPECT_TRUE(storedSwitchKeys(path).empty()) << "opening writes nothing";

    section->findChild<QCheckBox*>("print_showChangeReturn")->click();
    EXPECT_EQ(storedSwitchKeys(path), std::vector<std::string>{"print_showChangeReturn=false"});
    // Two clicks bring the switch back to on, yet the key is now stored as true: a switch writes
    // its value and does not drop the key when it returns to the default.
    section->findChild<QCheckBox*>("print_showDiscount")->click();
    section->findChild<QCheckBox*>("print_showDiscount")->click();
    EXPECT_EQ(storedSwitchKeys(path),
              (std::vector<std::string>{"print_showChangeReturn=false", "print_showDiscount=true"}));

    PrinterCustomizationSettings* again = openSection();
    for (const auto& [key, label] : switchesInOrder)
        EXPECT_EQ(again->findChild<QCheckBox*>(QString::fromStdString(key))->isChecked(),
                  key != "print_showChangeReturn")
            << key;
}

TEST_F(PrinterCustomizationSettingsTest, TheNextReceiptLeavesOutALineSwitchedOff) {
    EXPECT_TRUE(mentions(receiptLines(), "Change Return: QR 7.50"));
    openSection()->findChild<QCheckBox*>("print_showChangeReturn")->click();
    const std::vector<std::string> after = receiptLines();
    EXPECT_FALSE(mentions(after, "Change Return"));
    EXPECT_TRUE(mentions(after, "Amount Received: QR 20.00")) << "the other lines stay";
}
