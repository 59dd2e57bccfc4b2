/*
 * Exercises the printer settings section through its widgets and checks what ends up in the
 * settings store. A test prepares queues or stored records first, then opens a section, which
 * scans the queues and reads the store as it is built; clicks and typing then write back to the
 * store. Opening another section stands for reopening the page and shows whether the stored state
 * is enough to rebuild it. Printer records are compared as exact JSON text, so key order and value
 * types count as much as the values.
 */
#include "fake_image_picker.h"
#include "fake_raw_print_layer.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "recording_shell_events.h"
#include "screens/setting_widget/connecting_printer.h"
#include "screens/widgets/icon_button_widget.h"
#include "shell_fixture.h"
#include "state/setting_widget/connecting_printer_state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// A key that was never written reads as an empty list, so callers can compare without handling the
// missing case.
std::vector<std::string> stored() {
    return Settings::instance()
        .getStringList(SettingsKeys::savedPrinters)
        .value_or(std::vector<std::string>{});
}

// A missing widget, or a null parent, marks the test as failed but still returns null. A caller
// that needs the widget to go on asserts the pointer itself.
template <typename W> W* child(QObject* parent, const QString& name) {
    W* found = parent ? parent->findChild<W*>(name) : nullptr;
    EXPECT_TRUE(found) << name.toStdString();
    return found;
}

// The title and subtitle of a card.
std::vector<std::string> cardTexts(QFrame* frame) {
    // Takes the labels found anywhere inside the card, so a network printer yields a third text,
    // its address line.
    std::vector<std::string> all;
    for (QLabel* label : frame->findChildren<QLabel*>())
        all.push_back(label->text().toStdString());
    return all;
}

} // namespace

// The section hosted on its own, over an in-memory print server, a picker
// that answers as told and a shell that records its messages.
class ConnectingPrinterTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The print layer has to exist before a section opens, because opening one already lists
        // the queues.
        m_layer = std::make_unique<FakeRawPrintLayer>();
        ShellEvents::install(&m_shell);
    }
    void TearDown() override {
        ShellEvents::uninstall(&m_shell);
        ShellTest::TearDown();
        // Released last, so the print layer outlives whatever the base fixture tears down.
        m_layer.reset();
    }

    ConnectingPrinter* openSection() {
        // Builds a new section on each call and leaves earlier ones alive, so two openings can
        // coexist within a test.
        auto* section = own(new ConnectingPrinter(&m_picker));
        section->resize(600, 1000);
        section->show();
        return section;
    }
    static QFrame* card(ConnectingPrinter* section, int index) {
        // Unlike child(), this returns null without failing the test, so it can also prove that a
        // card is absent.
        return section->findChild<QFrame*>(QStringLiteral("printerCard%1").arg(index));
    }
    static void tap(ConnectingPrinter* section, const char* name) {
        auto* button = child<IconButtonWidget>(section, name);
        ASSERT_TRUE(button);
        // Sends a real press and release at a point inside the button, in the button's own
        // coordinates, rather than calling click().
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    }
    void addInstalled(ConnectingPrinter* section, const QString& name) {
        tap(section, "Add Printer");
        QDialog* dialog = section->openDialog();
        ASSERT_TRUE(dialog);
        auto* choice = child<QComboBox>(dialog, "Select Printer");
        choice->setCurrentIndex(choice->findText(name));
        child<QPushButton>(dialog, "Add Printer")->click();
    }
    void addViaIp(ConnectingPrinter* section, const QString& address, const QString& port) {
        tap(section, "Add Printer Via IP");
        QDialog* dialog = section->openDialog();
        ASSERT_TRUE(dialog);
        // Checked on each opening: the port is back at its default even after another port was
        // added, unlike the printer choice, which is kept.
        EXPECT_EQ(child<QLineEdit>(dialog, "Port (Default: 9100)")->text(), "9100");
        // Typed without clearing first, which relies on the address field being empty each time
        // the dialog opens.
        QTest::keyClicks(child<QLineEdit>(dialog, "Enter Printer IP"), address);
        auto* portField = child<QLineEdit>(dialog, "Port (Default: 9100)");
        // Without this the typed digits would join the default 9100, and the empty-port case would
        // never be tried.
        portField->clear();
        QTest::keyClicks(portField, port);
        child<QPushButton>(dialog, "Add Printer Via IP")->click();
    }

    std::unique_ptr<FakeRawPrintLayer> m_layer;
    // Sections are given the address of this picker and use it on later clicks, so it lives as
    // long as the fixture.
    FakeImagePicker m_picker;
    RecordingShellEvents m_shell;
};

TEST_F(ConnectingPrinterTest, AFreshInstallShowsNoPrintersNoFlagsAndTheAddImageButton) {
    ConnectingPrinter* section = openSection();
    // isVisibleTo asks whether the widget would show if the section did, so the result does not
    // hang on the window really being on screen.
    EXPECT_TRUE(child<QLabel>(section, "No printers added.")->isVisibleTo(section));
    EXPECT_EQ(card(section, 0), nullptr);
    for (const auto& key : ConnectingPrinterState::printFlagKeys())
        EXPECT_FALSE(child<QCheckBox>(section, QString::fromStdString(key))->isChecked()) << key;
    EXPECT_TRUE(child<QToolButton>(section, "Add Footer Image")->isVisibleTo(section));
    EXPECT_FALSE(child<QPushButton>(section, "Change Image")->isVisibleTo(section));
}

// A flag writes all four; each keeps its own value.
TEST_F(ConnectingPrinterTest, PrintFlagsAreWrittenTogetherAndShownOnReopening) {
    ConnectingPrinter* section = openSection();
    // One click on a single flag has to store the other three as well, as false.
    child<QCheckBox>(section, SettingsKeys::paidKitchen)->click();
    auto& settings = Settings::instance();
    EXPECT_EQ(settings.getBool(SettingsKeys::paidKitchen), true);
    for (const char* key :
         {SettingsKeys::placeOrderKitchen, SettingsKeys::placeOrderCustomer, SettingsKeys::paidCustomer})
        EXPECT_EQ(settings.getBool(key), false) << key;

    // The first section is still open; the new one can only know the ticked flag from the
    // settings.
    ConnectingPrinter* again = openSection();
    EXPECT_TRUE(child<QCheckBox>(again, SettingsKeys::paidKitchen)->isChecked());
    EXPECT_FALSE(child<QCheckBox>(again, SettingsKeys::paidCustomer)->isChecked());
}

TEST_F(ConnectingPrinterTest, TheScanFillsTheDropDownAndTheSamePrinterAddsTwice) {
    // Queues are added before opening because the scan happens then, not when the dialog appears.
    m_layer->addQueue("receipt");
    m_layer->addQueue("kitchen");
    ConnectingPrinter* section = openSection();
    EXPECT_EQ(m_layer->listCalls(), 1);

    tap(section, "Add Printer");
    auto* choice = child<QComboBox>(section->openDialog(), "Select Printer");
    ASSERT_TRUE(choice);
    ASSERT_EQ(choice->count(), 2);
    EXPECT_EQ(choice->itemText(0), "receipt");
    EXPECT_EQ(choice->itemText(1), "kitchen");
    // Nothing is preselected although two queues exist; index -1 is what lets the placeholder text
    // show.
    EXPECT_EQ(choice->currentIndex(), -1);
    EXPECT_EQ(choice->placeholderText(), "Select Printer");
    choice->setCurrentIndex(1);
    child<QPushButton>(section->openDialog(), "Add Printer")->click();
    // The dialog has to be gone before the next tap, or openDialog() could still return the old
    // one.
    QTRY_VERIFY(!section->openDialog());

    // The choice stays for the next opening: pressing again adds it again.
    tap(section, "Add Printer");
    EXPECT_EQ(child<QComboBox>(section->openDialog(), "Select Printer")->currentText(), "kitchen");
    child<QPushButton>(section->openDialog(), "Add Printer")->click();

    // An installed printer has no ids, and they are stored as JSON null rather than left out.
    // Adding it twice gives two equal records, not one.
    const std::string kitchen = R"({"name":"kitchen","vendorId":null,"productId":null})";
    EXPECT_EQ(stored(), (std::vector<std::string>{kitchen, kitchen}));
    ASSERT_TRUE(card(section, 1));
    EXPECT_EQ(cardTexts(card(section, 1)),
              (std::vector<std::string>{"kitchen", "Vendor ID: null, Product ID: null"}));
    EXPECT_FALSE(child<QLabel>(section, "No printers added.")->isVisibleTo(section));
    EXPECT_EQ(m_layer->listCalls(), 1) << "one scan per opening";
}

TEST_F(ConnectingPrinterTest, WithNoInstalledPrinterTheDropDownIsEmptyAndTheButtonDoesNothing) {
    ConnectingPrinter* section = openSection();
    tap(section, "Add Printer");
    QDialog* dialog = section->openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(child<QComboBox>(dialog, "Select Printer")->count(), 0);
    // With an empty list there is no current choice, so the press must neither store a record nor
    // close the dialog.
    child<QPushButton>(dialog, "Add Printer")->click();
    // Lets pending events run, so a close that was merely queued would show in the next check.
    QTest::qWait(0);
    EXPECT_EQ(section->openDialog(), dialog) << "the dialog stays";
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(stored().empty());
}

TEST_F(ConnectingPrinterTest, AddingByAddressKeepsItsBlanksAndReadsThePort) {
    struct Case {
        QString port;
        long long stored;
    };
    // One section takes all four additions, so the records pile up in the order of the cases.
    ConnectingPrinter* section = openSection();
    for (const Case& c : {Case{"", 9100}, Case{"abc", 9100}, Case{"9200", 9200}, Case{" 9300 ", 9300}})
        addViaIp(section, " 127.0.0.1 ", c.port);
    const std::vector<std::string> records = stored();
    // Stops here on a wrong count, since the loop below indexes four records.
    ASSERT_EQ(records.size(), 4u);
    const long long ports[] = {9100, 9100, 9200, 9300};
    for (size_t i = 0; i < 4; ++i) {
        // The port is stored as a bare number: empty and "abc" fall back to 9100, and " 9300 "
        // loses its blanks. The address keeps its blanks in the record.
        EXPECT_EQ(records[i], R"({"name":"IP Printer","ip":" 127.0.0.1 ","port":)" +
                                  std::to_string(ports[i]) +
                                  R"(,"vendorId":"No Vendor","productId":"No Product Id"})");
        // Title and subtitle are alike for every network printer; the address tells them apart.
        ASSERT_TRUE(card(section, int(i)));
        // The card shows the address without the blanks that the record keeps.
        EXPECT_EQ(cardTexts(card(section, int(i))),
                  (std::vector<std::string>{"IP Printer", "Vendor ID: No Vendor, Product ID: No Product Id",
                                            "Address: 127.0.0.1, Port: " + std::to_string(ports[i])}));
    }
}

// Flags and copies typed into the real fields, against the stored text of the
// record. "K+"/"K-" tick or clear Kitchen, "C+"/"C-" Customer, "A+" Active,
// "k=text"/"c=text" type into a copies field, "k<" erases one character.
TEST_F(ConnectingPrinterTest, FlagsAndCopiesAreStoredInTheOrderFirstSet) {
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        std::string fields;       // the record after its three ids
        const char* kitchenField; // the Kitchen copies field's text; nullptr: hidden
    };
    // The expected text follows one rule: changing a key keeps its place, while a removed key
    // comes back at the end. In "copies set again stand last", K- turns kitchen to false in place
    // and drops kitchenCopies; K+ turns it true again in place, and k=4 appends kitchenCopies
    // behind customer.
    const std::vector<Case> cases{
        {"key order", {"C+", "A+", "K+"}, R"("customer":true,"active":true,"kitchen":true)", ""},
        {"copies",
         {"K+", "k=2", "C+", "c=3"},
         R"("kitchen":true,"kitchenCopies":2,"customer":true,"customerCopies":3)",
         "2"},
        {"clearing removes the copies",
         {"K+", "k=2", "C+", "c=3", "K-", "C-"},
         R"("kitchen":false,"customer":false)",
         nullptr},
        {"ticked again: an empty field and no copies", {"K+", "k=2", "K-", "K+"}, R"("kitchen":true)", ""},
        {"copies set again stand last",
         {"K+", "k=2", "C+", "K-", "K+", "k=4"},
         R"("kitchen":true,"customer":true,"kitchenCopies":4)",
         "4"},
        {"an emptied field stores 0", {"K+", "k=2", "k<"}, R"("kitchen":true,"kitchenCopies":0)", ""},
        {"a minus gives a negative number", {"K+", "k=-3"}, R"("kitchen":true,"kitchenCopies":-3)", "-3"},
        {"text that is no number stores 0", {"K+", "k=2x"}, R"("kitchen":true,"kitchenCopies":0)", "2x"},
    };
    m_layer->addQueue("receipt");
    for (const Case& c : cases) {
        // Puts back a bare record for each case, before the section opens and reads it; otherwise
        // flags from the previous case would carry over.
        Settings::instance().setStringList(SettingsKeys::savedPrinters,
                                           {R"({"name":"receipt","vendorId":null,"productId":null})"});
        ConnectingPrinter* section = openSection();
        QFrame* frame = card(section, 0);
        ASSERT_TRUE(frame) << c.name;
        for (const std::string& step : c.steps) {
            // The first letter names the box in either case, and the second character is the
            // action. For "k=2", the action is typing and substr(2) leaves "2".
            const QString box = step[0] == 'K' || step[0] == 'k'   ? "Kitchen"
                                : step[0] == 'C' || step[0] == 'c' ? "Customer"
                                                                   : "Active";
            if (step[1] == '+' || step[1] == '-') {
                auto* check = child<QCheckBox>(frame, box);
                // A click only toggles, so the box must start in the opposite state: "K+" needs it
                // clear, "K-" needs it ticked.
                ASSERT_EQ(check->isChecked(), step[1] == '-') << c.name << " " << step;
                check->click();
                continue;
            }
            auto* field = child<QLineEdit>(frame, step[0] == 'k' ? "kitchenCopies" : "customerCopies");
            // A copies field is shown only while its flag is ticked, so a step that types into it
            // must come after the tick.
            ASSERT_TRUE(field->isVisibleTo(frame)) << c.name << " " << step;
            if (step[1] == '<')
                QTest::keyClick(field, Qt::Key_Backspace);
            else
                QTest::keyClicks(field, QString::fromStdString(step.substr(2)));
        }
        // The ids stay in front, and what the steps added follows them. Typing is stored as it
        // happens, with no save step.
        EXPECT_EQ(stored(),
                  std::vector<std::string>{R"({"name":"receipt","vendorId":null,"productId":null,)" +
                                           c.fields + "}"})
            << c.name;
        auto* kitchenField = child<QLineEdit>(frame, "kitchenCopies");
        // Tells a hidden field, given as nullptr, from one that is shown but empty, given as "".
        EXPECT_EQ(kitchenField->isVisibleTo(frame), c.kitchenField != nullptr) << c.name;
        if (c.kitchenField) {
            EXPECT_EQ(kitchenField->text().toStdString(), c.kitchenField) << c.name;
        }
        // Removes this section before the next case rewrites the settings, so no earlier section
        // is left listening or holding old records.
        delete section;
    }
}

TEST_F(ConnectingPrinterTest, DeletingShiftsTheLaterRecordsAndReopeningShowsTheStoredState) {
    // The three records differ in kind: plain, with a flag and copies, and a network printer, so a
    // shift that mixed up their fields would show.
    Settings::instance().setStringList(
        SettingsKeys::savedPrinters,
        {R"({"name":"first","vendorId":null,"productId":null})",
         R"({"name":"second","vendorId":null,"productId":null,"kitchen":true,"kitchenCopies":2})",
         R"({"name":"IP Printer","ip":"127.0.0.1","port":9100,"vendorId":"No Vendor","productId":"No Product Id","active":true})"});
    ConnectingPrinter* section = openSection();
    ASSERT_TRUE(card(section, 2));
    EXPECT_EQ(cardTexts(card(section, 0)).at(0), "first");
    child<QToolButton>(card(section, 0), "delete")->click();
    // Lets posted events run before the cards are looked up again.
    QTest::qWait(0);

    EXPECT_EQ(
        stored(),
        (std::vector<std::string>{
            R"({"name":"second","vendorId":null,"productId":null,"kitchen":true,"kitchenCopies":2})",
            R"({"name":"IP Printer","ip":"127.0.0.1","port":9100,"vendorId":"No Vendor","productId":"No Product Id","active":true})"}));
    // The cards close up after a deletion: the old cards 1 and 2 are now 0 and 1, so index 2 is
    // free.
    EXPECT_EQ(card(section, 2), nullptr);

    ConnectingPrinter* again = openSection();
    QFrame* second = card(again, 0);
    QFrame* network = card(again, 1);
    ASSERT_TRUE(second && network);
    EXPECT_EQ(cardTexts(second), (std::vector<std::string>{"second", "Vendor ID: null, Product ID: null"}));
    EXPECT_EQ(cardTexts(network),
              (std::vector<std::string>{"IP Printer", "Vendor ID: No Vendor, Product ID: No Product Id",
                                        "Address: 127.0.0.1, Port: 9100"}));
    EXPECT_TRUE(child<QCheckBox>(second, "Kitchen")->isChecked());
    EXPECT_EQ(child<QLineEdit>(second, "kitchenCopies")->text(), "2");
    // The record has no customer key; a missing flag reads as unticked, and its copies field stays
    // hidden.
    EXPECT_FALSE(child<QLineEdit>(second, "customerCopies")->isVisibleTo(second));
    EXPECT_TRUE(child<QCheckBox>(network, "Active")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(network, "Kitchen")->isChecked());
}

TEST_F(ConnectingPrinterTest, TheFooterImageIsPickedCancelledFailsAndIsRemoved) {
    QTemporaryDir dir;
    const QString path = dir.filePath("footer.png");
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    // A real PNG on disk is needed, because the section must both read its bytes and decode them
    // into a preview.
    ASSERT_TRUE(image.save(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The expected value is built from the raw file bytes, so scaling or re-encoding the picture
    // before storing would fail the comparison.
    const std::string base64 = file.readAll().toBase64().toStdString();

    ConnectingPrinter* section = openSection();
    m_picker.answer = FakeImagePicker::Answer::cancel;
    child<QToolButton>(section, "Add Footer Image")->click();
    // The picker answers asynchronously: first wait for the call, then give the event loop a turn,
    // so that a wrong store or message would have happened by the checks.
    QTRY_COMPARE(m_picker.calls(), 1);
    QTest::qWait(0);
    EXPECT_FALSE(Settings::instance().contains(SettingsKeys::greetingImage));
    EXPECT_TRUE(m_shell.messages().empty());

    m_picker.answer = FakeImagePicker::Answer::choose;
    m_picker.path = path;
    child<QToolButton>(section, "Add Footer Image")->click();
    QTRY_VERIFY(Settings::instance().contains(SettingsKeys::greetingImage));
    EXPECT_EQ(Settings::instance().getString(SettingsKeys::greetingImage), base64) << "the file as picked";
    EXPECT_TRUE(child<QPushButton>(section, "Change Image")->isVisibleTo(section));
    EXPECT_FALSE(child<QLabel>(section, "footerImage")->pixmap().isNull());

    // Two different failures: the picker itself reports one, and then a picker that succeeds hands
    // over a file that cannot be read. The path in the initialiser is the outer one; inside the
    // loop the name means the case's own path.
    for (const auto& [answer, path, expected] :
         {std::tuple{FakeImagePicker::Answer::fail, path,
                     std::string("Failed to pick image: Photo access denied")},
          std::tuple{FakeImagePicker::Answer::choose, dir.filePath("missing.png"),
                     std::string("Failed to pick image: Cannot read ") +
                         dir.filePath("missing.png").toStdString()}}) {
        // Messages accumulate over the loop, so the wait is for one more than before rather than
        // for a fixed count.
        const size_t before = m_shell.messages().size();
        m_picker.answer = answer;
        m_picker.path = path;
        m_picker.failure = "Photo access denied";
        child<QPushButton>(section, "Change Image")->click();
        QTRY_COMPARE(m_shell.messages().size(), before + 1);
        // rfind with position 0 matches only at the start, so this is a prefix test and leaves the
        // end of the message open.
        EXPECT_EQ(m_shell.messages().back().text.rfind(expected, 0), 0u) << m_shell.messages().back().text;
        EXPECT_EQ(m_shell.messages().back().kind, MessageKind::error);
        // A failed change must leave the earlier picture in place.
        EXPECT_EQ(Settings::instance().getString(SettingsKeys::greetingImage), base64) << "unchanged";
    }

    ConnectingPrinter* again = openSection();
    EXPECT_TRUE(child<QPushButton>(again, "Change Image")->isVisibleTo(again));
    child<QPushButton>(again, "Remove")->click();
    // Removing takes the key away instead of storing an empty text, and does so within the click.
    EXPECT_FALSE(Settings::instance().contains(SettingsKeys::greetingImage));
    EXPECT_TRUE(child<QToolButton>(again, "Add Footer Image")->isVisibleTo(again));
    // Opened to show that the removal was stored and did not merely change the buttons of the
    // section it was pressed in.
    ConnectingPrinter* third = openSection();
    EXPECT_TRUE(child<QToolButton>(third, "Add Footer Image")->isVisibleTo(third));
    EXPECT_FALSE(child<QPushButton>(third, "Change Image")->isVisibleTo(third));
}

// The print icon runs the sample on the card's record and the outcome reaches
// the message bar.
TEST_F(ConnectingPrinterTest, ThePrintIconPrintsTheCardsRecord) {
    // Both queues exist, so a job sent to the wrong one would be recorded there instead of
    // failing.
    m_layer->addQueue("receipt");
    m_layer->addQueue("kitchen");
    Settings::instance().setStringList(
        SettingsKeys::savedPrinters,
        {R"({"name":"receipt","vendorId":null,"productId":null})",
         R"({"name":"kitchen","vendorId":null,"productId":null,"kitchen":true,"kitchenCopies":1})"});
    ConnectingPrinter* section = openSection();
    child<QToolButton>(card(section, 1), "print")->click();
    // The outcome arrives after the click has returned, so the test waits for the message before
    // it looks at the jobs.
    QTRY_COMPARE(m_shell.messages().size(), size_t(1));
    EXPECT_EQ(m_shell.messages()[0],
              (RecordingShellEvents::Message{"Print successful!", MessageKind::success, 4000}))
        << m_shell.messages()[0].text;
    // The name in the card's record picks the queue: card 1 sends one job to "kitchen" and nothing
    // to "receipt".
    EXPECT_EQ(m_layer->jobsTo("kitchen").size(), 1u);
    EXPECT_TRUE(m_layer->jobsTo("receipt").empty());
}
