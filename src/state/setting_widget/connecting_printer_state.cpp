/*
 * Keeps the printer set-up in memory, mirrors edits to the settings and prints sample tickets. An
 * edit to a printer or flag changes memory, signals it, then writes the whole list or all four
 * flags, so the loads must run before the first edit. A sample print goes from _printSample
 * through printSampleOn and printCopies to _sendToPrinter, using a copied record and no member
 * state. A failure there travels back as an exception, which printSampleOn turns into the
 * outcome's message.
 */
#include "state/setting_widget/connecting_printer_state.h"

#include "helpers/clock.h"
#include "helpers/json.h"
#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "printing/escpos_encoder.h"
#include "printing/raw_printer.h"
#include "printing/ticket_transport.h"

#include <QFile>
#include <QPointer>

#include <stdexcept>

namespace {

// The generator has no printer-specific capability tables: one plain profile
// serves every printer.
constexpr const char* profileDescription = "Plain ESC/POS printer, Latin-1 text, no code-page switching";

// A record's id as the console shows it: the number it reads as, else 0.
long long idOf(const Json& record, const char* key) {
    // A number and its text form read alike: 1155 and "1155" both give 1155, while a missing key
    // or text such as "abc" gives 0.
    auto it = record.find(key);
    if (it == record.end())
        return 0;
    return SavedPrinter::wholeNumber(it->is_string() ? it->get<std::string>() : it->dump()).value_or(0);
}

// Takes the bytes by value so the task owns them in its own frame. The lambda in _sendToPrinter
// that calls it is no coroutine itself, so a started task does not depend on that lambda staying
// alive.
QCoro::Task<QByteArray> ready(QByteArray bytes) {
    co_return bytes;
}

// Copies go out one after another, each awaited before the next is encoded. An exception from a
// send ends the loop: with 3 copies and a failure on the second, the third is not sent. Zero
// copies print nothing.
QCoro::Task<void> printCopies(SavedPrinter printer, std::string kind, long long copies) {
    const EscPosEncoder encoder(PaperSize::mm58);
    for (long long i = 1; i <= copies; ++i) {
        Log::line("DEBUG: Printing " + kind + " copy " + std::to_string(i) + " of " + std::to_string(copies));
        // Each ticket is encoded on its own, from plain style: a network
        // printer is reset by ESC @ at every connection.
        const QByteArray bytes = encoder.encode(ConnectingPrinterState::_generatePrintData(kind));
        Log::line("DEBUG: Generated print data for " + kind);
        co_await ConnectingPrinterState::_sendToPrinter(printer, bytes);
    }
}

} // namespace

// The order here is also the index order of m_flags: printFlag, setPrintFlag, the load and the
// save all pair keys[i] with m_flags[i]. A further key needs a further slot in m_flags, which
// holds 4.
const std::vector<std::string>& ConnectingPrinterState::printFlagKeys() {
    static const std::vector<std::string> keys{SettingsKeys::placeOrderKitchen,
                                               SettingsKeys::placeOrderCustomer, SettingsKeys::paidKitchen,
                                               SettingsKeys::paidCustomer};
    return keys;
}

ConnectingPrinterState::ConnectingPrinterState(QObject* parent)
    : ConnectingPrinterState(Collaborators(), parent) {}

ConnectingPrinterState::ConnectingPrinterState(Collaborators with, QObject* parent)
    : QObject(parent), m_with(std::move(with)) {}

void ConnectingPrinterState::open() {
    _loadSavedPrinters();
    _loadSavedSettings();
    _scanPrinters();
    _loadGreetingImage();
}

bool ConnectingPrinterState::printFlag(const std::string& key) const {
    const auto& keys = printFlagKeys();
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key)
            return m_flags[i];
    return false;
}

void ConnectingPrinterState::_loadSavedPrinters() {
    m_printers = SavedPrinter::loadAll();
    emit savedPrintersChanged();
}

void ConnectingPrinterState::_loadSavedSettings() {
    Settings& settings = Settings::instance();
    const auto& keys = printFlagKeys();
    for (size_t i = 0; i < keys.size(); ++i)
        m_flags[i] = settings.getBool(keys[i], false);
    emit printFlagsChanged();
}

QCoro::Task<void> ConnectingPrinterState::_scanPrinters() {
    // The wait may outlast this object. The test sits inside the loop because a slot run by
    // installedPrintersChanged could also delete the state between two printers.
    QPointer<ConnectingPrinterState> self(this);
    const std::vector<InstalledPrinter> found = co_await RawPrinter::list();
    for (const InstalledPrinter& printer : found) {
        if (!self)
            co_return;
        self->m_installed.push_back(SavedPrinter::installed(printer.name));
        emit self->installedPrintersChanged();
    }
}

void ConnectingPrinterState::_loadGreetingImage() {
    const std::string image = Settings::instance().getString(SettingsKeys::greetingImage, "");
    m_footerImage = image.empty() ? std::nullopt : std::optional<std::string>(image);
    emit footerImageChanged();
}

void ConnectingPrinterState::setPrintFlag(const std::string& key, bool on) {
    const auto& keys = printFlagKeys();
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] != key)
            continue;
        // Listeners see the new flag before it is stored. An unknown key runs through the loop
        // with neither signal nor write.
        m_flags[i] = on;
        emit printFlagsChanged();
        _saveSettings();
        return;
    }
}

// Changing one flag before _loadSavedSettings has run would store false over the other three.
void ConnectingPrinterState::_saveSettings() {
    Settings& settings = Settings::instance();
    const auto& keys = printFlagKeys();
    for (size_t i = 0; i < keys.size(); ++i)
        settings.setBool(keys[i], m_flags[i]);
}

QCoro::Task<ScreenOutcome> ConnectingPrinterState::_pickGreetingImage() {
    QPointer<ConnectingPrinterState> self(this);
    // Copied into the coroutine's frame, so the function being run survives when the section
    // closes while the user is still choosing.
    const ImagePick pick = m_with.pickImage;
    std::optional<std::string> path;
    std::string failure;
    try {
        if (!pick)
            throw std::runtime_error("No image picker is available");
        path = co_await pick();
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // A cancelled choice has no path and no failure, so it skips this block and ends as done().
    // The setting is written even when the section has closed meanwhile; only the member and its
    // signal need the object.
    if (failure.empty() && path) {
        QFile file(QString::fromStdString(*path));
        if (!file.open(QIODevice::ReadOnly))
            failure = "Cannot read " + *path + ": " + file.errorString().toStdString();
        else {
            const std::string base64 = file.readAll().toBase64().toStdString();
            Settings::instance().setString(SettingsKeys::greetingImage, base64);
            if (self) {
                // An empty file encodes to empty text, which counts as no image here just as in
                // _loadGreetingImage.
                self->m_footerImage = base64.empty() ? std::nullopt : std::optional<std::string>(base64);
                emit self->footerImageChanged();
            }
        }
    }
    if (!failure.empty())
        co_return ScreenOutcome::message("Failed to pick image: " + failure, MessageKind::error);
    co_return ScreenOutcome::done();
}

void ConnectingPrinterState::_removeGreetingImage() {
    Settings::instance().remove(SettingsKeys::greetingImage);
    m_footerImage.reset();
    emit footerImageChanged();
}

void ConnectingPrinterState::selectPrinter(const std::string& name) {
    m_selectedName = name;
}

bool ConnectingPrinterState::_addPrinter() {
    if (!m_selectedName)
        return false;
    std::optional<SavedPrinter> device;
    // The first device with the name wins. The selection stays set and the saved list is not
    // searched, so adding twice gives two records of the same printer.
    for (const SavedPrinter& installed : m_installed)
        if (installed.name() == *m_selectedName) {
            device = installed;
            break;
        }
    if (!device)
        device = SavedPrinter(Json{{"name", "Unknown"}, {"vendorId", "0"}, {"productId", "0"}});
    m_printers.push_back(*device);
    printersChanged();
    return true;
}

void ConnectingPrinterState::_addPrinterViaIP(const std::string& address, const std::string& portText) {
    m_printers.push_back(SavedPrinter::network(
        address, SavedPrinter::wholeNumber(portText).value_or(SavedPrinter::defaultPort)));
    printersChanged();
}

void ConnectingPrinterState::_deletePrinter(int index) {
    if (!has(index))
        return;
    // Later records move down one: after index 1 of 3 is deleted, the former index 2 is index 1,
    // so an index held from before names another printer.
    m_printers.erase(m_printers.begin() + index);
    printersChanged();
}

void ConnectingPrinterState::_savePrinters() {
    SavedPrinter::saveAll(m_printers);
}

// Last step of each list edit. Directly connected listeners run before the write, so they must
// read savedPrinters() and not the settings, which still hold the former list.
void ConnectingPrinterState::printersChanged() {
    emit savedPrintersChanged();
    _savePrinters();
}

void ConnectingPrinterState::setKitchen(int index, bool on) {
    if (!has(index))
        return;
    m_printers[index].setKitchen(on);
    printersChanged();
}

void ConnectingPrinterState::setCustomer(int index, bool on) {
    if (!has(index))
        return;
    m_printers[index].setCustomer(on);
    printersChanged();
}

void ConnectingPrinterState::setActive(int index, bool on) {
    if (!has(index))
        return;
    m_printers[index].setActive(on);
    printersChanged();
}

void ConnectingPrinterState::setKitchenCopies(int index, const std::string& text) {
    if (!has(index))
        return;
    m_printers[index].setKitchenCopiesText(text);
    printersChanged();
}

void ConnectingPrinterState::setCustomerCopies(int index, const std::string& text) {
    if (!has(index))
        return;
    m_printers[index].setCustomerCopiesText(text);
    printersChanged();
}

QCoro::Task<ScreenOutcome> ConnectingPrinterState::_printSample(int index) {
    if (!has(index))
        co_return ScreenOutcome::done();
    // A copy: the print outlives changes to the list and the section itself.
    co_return co_await printSampleOn(m_printers[index]);
}

QCoro::Task<ScreenOutcome> ConnectingPrinterState::printSampleOn(SavedPrinter printer) {
    Log::line("DEBUG: Selected Printer Data: " + printer.toText());
    std::string failure;
    try {
        Log::line("DEBUG: Loading capability profile...");
        Log::line(std::string("DEBUG: Profile loaded: ") + profileDescription);
        Log::line("DEBUG: Creating generator for paper size mm58...");
        const long long kitchenCopies = printer.kitchenCopies(0);
        const long long customerCopies = printer.customerCopies(0);
        // Kitchen tickets go first, and both kinds share one try block: when a kitchen copy fails,
        // no customer copy is attempted and the outcome names the printer and the error.
        if (printer.kitchen())
            co_await printCopies(printer, "Kitchen", kitchenCopies);
        if (printer.customer())
            co_await printCopies(printer, "Customer", customerCopies);
    } catch (const std::exception& e) {
        failure = JsonUtil::exceptionText(e);
    }
    ScreenOutcome outcome = ScreenOutcome::message("Print successful!", MessageKind::success, 4000);
    if (!failure.empty()) {
        Log::line("DEBUG: Error encountered: " + failure);
        outcome =
            ScreenOutcome::message("Print failed on " + printer.label() + ": " + failure, MessageKind::error);
    }
    Log::line("DEBUG: Print sample process complete.");
    co_return outcome;
}

EscPosTicket ConnectingPrinterState::_generatePrintData(const std::string& kind) {
    const bool kitchen = kind == "Kitchen";
    // At double width "CUSTOMER RECEIPT" takes 16 x 2 = 32 columns, the same as the 32 hyphens
    // below; a longer heading would be wider than the rules.
    const EscPosStyle heading{.align = EscPosAlign::center, .bold = true, .width = 2, .height = 2};
    const EscPosStyle centred{.align = EscPosAlign::center};
    const std::string hyphens(32, '-');
    EscPosTicket ticket;
    ticket.text(kitchen ? "KITCHEN ORDER" : "CUSTOMER RECEIPT", heading);
    if (!kitchen) {
        ticket.text("Store Name", heading);
        ticket.text("Address: 123 Street Name", centred);
        ticket.text("Phone: (123) 456-7890", centred);
    }
    ticket.text("Date: " + Clock::localNow().toSpaced(), {.align = EscPosAlign::right});
    ticket.text(hyphens, centred);
    // The items are padded with spaces to put the quantities under Qty, which lines up only in a
    // fixed-width font.
    ticket.text("Item           Qty", {.bold = true});
    ticket.text(hyphens, centred);
    ticket.text("Burger         2");
    ticket.text("Pizza          1");
    ticket.text(hyphens, centred);
    if (!kitchen)
        ticket.text("Total:          $35.00", {.align = EscPosAlign::right, .bold = true});
    ticket.feed(2);
    ticket.cut();
    return ticket;
}

QCoro::Task<void> ConnectingPrinterState::_sendToPrinter(SavedPrinter printer, QByteArray bytes) {
    const TicketBytes made = [bytes]() { return ready(bytes); };
    std::string failure;
    if (printer.isNetwork()) {
        Log::line("DEBUG: Connecting to network printer at " + printer.ip() + ":" +
                  std::to_string(printer.port()));
        // No fall-back to an installed printer: the sample is for this one.
        const TransportResult sent =
            co_await TicketTransport::sendToNetwork(printer.ip(), printer.port(), made);
        // Two stages are told apart: reached is false when no connection was made, sent is false
        // when the connection stood but the ticket did not go through. reached is tested first, so
        // a failed connection gets its own text.
        if (!sent.reached)
            failure = JsonUtil::exceptionText("Failed to connect to network printer: " + sent.failure);
        else if (!sent.sent)
            failure = JsonUtil::exceptionText(sent.failure);
    } else {
        // Both ids serve the log only; the printer itself is addressed by name.
        Log::line("DEBUG: Using USB printer - VendorID: " + std::to_string(idOf(printer.json(), "vendorId")) +
                  ", ProductID: " + std::to_string(idOf(printer.json(), "productId")));
        const TransportResult sent = co_await TicketTransport::sendToInstalled(printer.name(), made);
        if (!sent.reached)
            failure = JsonUtil::exceptionText("Failed to connect to USB printer");
        else if (!sent.sent)
            // A job the spooler refused is not a print.
            failure = JsonUtil::exceptionText("Failed to print to USB printer: " + printer.name() + " (" +
                                              sent.failure + ")");
    }
    // Failures are gathered as text and thrown once here, which stops printCopies and is caught in
    // printSampleOn.
    if (!failure.empty()) {
        Log::line("DEBUG: Printer error: " + failure);
        throw std::runtime_error("Printer error: " + failure);
    }
}
