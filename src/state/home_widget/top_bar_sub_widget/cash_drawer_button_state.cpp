/*
 * Sends the drawer pulse to the saved printers one after another, then records the opening and
 * shows one message for the whole run. _openCashDrawer() gathers the records and the reason; run()
 * is static and works on its own copies, so it goes on when the button is destroyed under way. A
 * printer that does not take the pulse is only noted, while an unreadable record or a failed
 * recording throws and ends in the error message. The reason is cleared last, and only if the
 * object still lives.
 */
#include "state/home_widget/top_bar_sub_widget/cash_drawer_button_state.h"

#include "controller/cash_drawer_controller.h"
#include "helpers/clock.h"
#include "helpers/log.h"
#include "helpers/outside_json.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "printing/escpos_commands.h"
#include "printing/raw_printer.h"
#include "printing/ticket_transport.h"
#include "shell/shell_events.h"

#include <stdexcept>

namespace {

QCoro::Task<Json> recordOpening(CashDrawerModel drawer) {
    CashDrawerController controller;
    co_return co_await controller.addCashDrawer(std::move(drawer));
}

// The function is taken by value, so the coroutine's frame keeps it alive while the add is under
// way.
QCoro::Task<Json> addWith(CashDrawerButtonState::AddCashDrawer add, CashDrawerModel drawer) {
    co_return co_await add(std::move(drawer));
}

// The pulse as one raw job on an installed printer; true when the job was taken.
QCoro::Task<bool> pulseInstalled(std::string name, QByteArray pulse) {
    const RawPrinter printer = co_await RawPrinter::open(name);
    if (!printer.isOpen()) {
        Log::line("❌ Cash drawer: printer " + name + " not found: " + printer.error());
        co_return false;
    }
    const RawJobResult job = co_await printer.printBytes(pulse, "Cash Drawer");
    if (!job.ok)
        Log::line("❌ Cash drawer: printer " + name + " refused the job: " + job.error);
    co_return job.ok;
}

QCoro::Task<bool> pulseNetwork(std::string host, long long port, QByteArray pulse) {
    const TransportResult sent = co_await TicketTransport::sendExactToNetwork(host, port, pulse);
    if (!sent.sent)
        Log::line("❌ Cash drawer: printer " + host + ":" + std::to_string(port) +
                  " passed over: " + sent.failure);
    co_return sent.sent;
}

// Missing and null both read as empty text; a value that is not a string comes back as its JSON,
// so a name saved as the number 12 reads "12".
std::string textOf(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

} // namespace

CashDrawerButtonState::CashDrawerButtonState(QObject* parent)
    : CashDrawerButtonState(Collaborators(), parent) {}

CashDrawerButtonState::CashDrawerButtonState(Collaborators with, QObject* parent)
    : QObject(parent), m_with(std::move(with)) {
    // Only a missing recorder is filled in here; settings and shell stay null and are looked up at
    // each use.
    if (!m_with.addCashDrawer)
        m_with.addCashDrawer = recordOpening;
}

std::string CashDrawerButtonState::openerName() const {
    Settings& settings = m_with.settings ? *m_with.settings : Settings::instance();
    return settings.getString(SettingsKeys::username, "Unknown");
}

QCoro::Task<void> CashDrawerButtonState::_openCashDrawer(std::string openerName) {
    Settings& settings = m_with.settings ? *m_with.settings : Settings::instance();
    std::vector<std::string> records =
        settings.getStringList(SettingsKeys::savedPrinters).value_or(std::vector<std::string>{});
    if (records.empty()) {
        ShellEvents& shell = m_with.shell ? *m_with.shell : ShellEvents::installed();
        shell.showMessage("No printers configured", MessageKind::error);
        co_return;
    }
    // An empty reason is recorded as none, not as an empty text.
    std::optional<std::string> reason;
    if (!m_reason.isEmpty())
        reason = m_reason.toStdString();
    co_await run(QPointer<CashDrawerButtonState>(this), m_with, std::move(records), std::move(reason),
                 std::move(openerName));
}

QCoro::Task<void> CashDrawerButtonState::run(QPointer<CashDrawerButtonState> self, Collaborators with,
                                             std::vector<std::string> records,
                                             std::optional<std::string> reason, std::string openerName) {
    ShellEvents& shell = with.shell ? *with.shell : ShellEvents::installed();
    const QByteArray pulse = EscPosCommands::drawerPulse();
    try {
        std::vector<std::string> missed;
        for (const std::string& text : records) {
            // A record that cannot be read stops the run here: later printers
            // are skipped and nothing is recorded.
            const Json record = JsonUtil::parseOutside(text);
            if (!record.is_object())
                throw std::runtime_error("a saved printer is not a JSON object");
            const std::string name = textOf(record, "name");
            bool taken = false;
            // The ip key alone chooses the way: a record that has it goes over the network, and
            // one without is an installed printer found by its name.
            if (auto ip = record.find("ip"); ip != record.end()) {
                if (!ip->is_string())
                    throw std::runtime_error("the address of printer " + name + " is not text");
                // Holds when the record has no port key; a port that is there but null or text
                // throws instead.
                long long port = 9100;
                if (auto given = record.find("port"); given != record.end()) {
                    if (!given->is_number_integer())
                        throw std::runtime_error("the port of printer " + name + " is not an integer");
                    port = given->get<long long>();
                }
                const std::string host = ip->get<std::string>();
                taken = co_await pulseNetwork(host, port, pulse);
                if (!taken)
                    missed.push_back(name + " (" + host + ")");
            } else {
                taken = co_await pulseInstalled(name, pulse);
                if (!taken)
                    missed.push_back(name);
            }
        }

        // One reading of the clock serves all three times of the record, so they cannot differ.
        const DateTime now = Clock::localNow();
        const CashDrawerModel opening{0, openerName, reason, now, now, now};
        const Json answer = co_await addWith(with.addCashDrawer, opening);
        // An answer without a status reads as empty text and counts as a failure; the pulses have
        // gone out by then.
        if (textOf(answer, "status") != "success") {
            std::string message = textOf(answer, "message");
            if (message.empty())
                message = "Failed to record cash drawer opening";
            throw std::runtime_error(message);
        }
        // Only a miss by all is told: with 3 records, 2 missed still shows success and 3 missed
        // lists the names. records is never empty here, as the caller returned before.
        if (missed.size() == records.size()) {
            std::string names;
            for (const std::string& name : missed)
                names += (names.empty() ? "" : ", ") + name;
            shell.showMessage("Cash drawer opening recorded, but no printer took the pulse: " + names,
                              MessageKind::error);
        } else {
            shell.showMessage("Cash drawer opened successfully", MessageKind::success);
        }
    } catch (const std::exception& e) {
        shell.showMessage("Error: " + JsonUtil::exceptionText(e), MessageKind::error);
    }
    // Reached after a failure too, so the reason is typed anew for the next try.
    if (self) {
        self->m_reason.clear();
        emit self->reasonCleared();
    }
}
