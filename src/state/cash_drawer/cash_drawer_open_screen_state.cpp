/*
 * Runs the cash drawer screen: it sends the opening pulse to the saved printers, records the
 * opening and reloads the history. Work that waits goes through a QPointer to this state, tested
 * after each wait before the state is touched, since the screen may close meanwhile. Results come
 * back as a ScreenOutcome, while signals report changes to loading, history and reason. open() has
 * to run first, as it loads the printers that _openCashDrawer uses.
 */
#include "state/cash_drawer/cash_drawer_open_screen_state.h"

#include "controller/cash_drawer_controller.h"
#include "helpers/clock.h"
#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "printing/escpos_commands.h"
#include "printing/ticket_transport.h"

#include <stdexcept>

namespace {

// Takes the bytes by value so that the coroutine holds its own copy for as long as it runs.
QCoro::Task<QByteArray> given(QByteArray bytes) {
    co_return bytes;
}

// Reads a field as text whatever its type: a string as it is, the number 5 as "5". A missing or
// null field, or an answer that is not an object, gives an empty string.
std::string answerText(const Json& answer, const char* key) {
    auto it = answer.is_object() ? answer.find(key) : answer.end();
    if (it == answer.end() || it->is_null())
        return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

} // namespace

CashDrawerOpenScreenState::CashDrawerOpenScreenState(QObject* parent) : QObject(parent) {}

// Emits only on a real change, so nested operations can each set the flag without repeating the
// signal.
void CashDrawerOpenScreenState::setLoading(bool loading) {
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged(loading);
}

QCoro::Task<ScreenOutcome> CashDrawerOpenScreenState::open() {
    m_printers = SavedPrinter::loadAll();
    return _loadHistory();
}

QCoro::Task<ScreenOutcome> CashDrawerOpenScreenState::_loadHistory() {
    return loadHistory(QPointer<CashDrawerOpenScreenState>(this));
}

// The state must be alive at the call, because loading is switched on before the first wait. After
// the wait, self may be null.
QCoro::Task<ScreenOutcome> CashDrawerOpenScreenState::loadHistory(QPointer<CashDrawerOpenScreenState> self) {
    self->setLoading(true);
    ScreenOutcome outcome = ScreenOutcome::done();
    try {
        CashDrawerController controller;
        std::vector<CashDrawerModel> history = co_await controller.getCashDrawers();
        // When the screen has closed, the rows are dropped and only the outcome is returned.
        if (self) {
            self->m_history = std::move(history);
            emit self->historyChanged();
        }
    } catch (const std::exception& e) {
        const std::string error = JsonUtil::exceptionText(e);
        Log::line("❌ Error loading cash drawer history: " + error);
        outcome = ScreenOutcome::message("Error loading history: " + error, MessageKind::error);
    }
    if (self)
        self->setLoading(false);
    co_return outcome;
}

std::string CashDrawerOpenScreenState::_reasonDialogUsername() {
    return Settings::instance().getString(SettingsKeys::username, "Unknown");
}

QCoro::Task<ScreenOutcome> CashDrawerOpenScreenState::_openCashDrawer(std::string username) {
    // An empty reason is passed on as no value rather than as an empty text.
    std::optional<std::string> reason;
    if (!m_reason.isEmpty())
        reason = m_reason.toStdString();
    // Printers and reason are handed over as they are now, so later changes to the state do not
    // affect an opening under way.
    return openDrawer(QPointer<CashDrawerOpenScreenState>(this), m_printers, std::move(reason),
                      std::move(username));
}

QCoro::Task<ScreenOutcome> CashDrawerOpenScreenState::openDrawer(QPointer<CashDrawerOpenScreenState> self,
                                                                 std::vector<SavedPrinter> printers,
                                                                 std::optional<std::string> reason,
                                                                 std::string username) {
    // Returns before loading is set and before the reason is cleared, so the typed reason is kept
    // for another try.
    if (printers.empty())
        co_return ScreenOutcome::message("No printers found! Please configure a printer.",
                                         MessageKind::error);
    self->setLoading(true);
    ScreenOutcome outcome = ScreenOutcome::done();
    try {
        // Operands of co_await are named: GCC 12 destroys some temporaries there twice.
        const QByteArray pulse = EscPosCommands::drawerPulse();
        // Printers are served one after another. The first failure throws, so the remaining ones
        // are not tried and no opening is recorded.
        for (const SavedPrinter& printer : printers)
            co_await _sendToPrinter(printer, pulse);
        // Read once, so that the three times in the record are identical.
        const DateTime now = Clock::localNow();
        CashDrawerController controller;
        const CashDrawerModel opening{0, username, reason, now, now, now};
        const Json answer = co_await controller.addCashDrawer(opening);
        // Anything but "success" counts as a failure, including an answer without a status; the
        // answer's message becomes the error text.
        if (answerText(answer, "status") != "success")
            throw std::runtime_error(answerText(answer, "message"));
        if (self) {
            // The reload switches loading off when it ends, so after a recorded opening
            // loadingChanged(false) comes before reasonCleared, and the later setLoading(false)
            // changes nothing.
            const ScreenOutcome reloaded = co_await loadHistory(self);
            // A failed reload is only logged: the drawer is open and recorded by now, so the user
            // still gets the success message.
            if (!reloaded.isDone())
                Log::line(reloaded.text());
        }
        outcome = ScreenOutcome::message("Cash Drawer Opened Successfully!", MessageKind::success);
    } catch (const std::exception& e) {
        outcome = ScreenOutcome::message("Failed to open cash drawer: " + JsonUtil::exceptionText(e),
                                         MessageKind::error);
    }
    // Runs after success and failure alike, so a failed attempt clears the reason too.
    if (self) {
        self->m_reason.clear();
        emit self->reasonCleared();
        self->setLoading(false);
    }
    co_return outcome;
}

// Sends to the printer's network address if its record has one, otherwise to the installed printer
// of that name. It returns normally only when the transport reports the bytes as sent; other
// results become exceptions.
QCoro::Task<void> CashDrawerOpenScreenState::_sendToPrinter(SavedPrinter printer, QByteArray bytes) {
    // Each call makes a new task with its own copy of the bytes.
    const TicketBytes ticket = [bytes]() { return given(bytes); };
    try {
        // A reference into the printer parameter, which this coroutine holds by value, so it stays
        // valid across the waits below.
        const Json& record = printer.json();
        const auto ip = record.find("ip");
        // Any address that is there counts, a blank one too: it is tried and
        // fails rather than opening some installed printer's drawer instead.
        if (ip != record.end() && !ip->is_null()) {
            const std::string host = printer.ip();
            const TransportResult sent =
                co_await TicketTransport::sendToNetwork(host, printer.port(), ticket);
            // Reached and sent are tested apart, so a printer that did not answer gives a
            // different message from one that failed during sending.
            if (!sent.reached)
                throw std::runtime_error("Failed to connect to network printer");
            if (!sent.sent)
                throw std::runtime_error("Failed to send to network printer: " + sent.failure);
        } else {
            const std::string name = printer.name();
            const TransportResult sent = co_await TicketTransport::sendToInstalled(name, ticket);
            if (!sent.reached)
                throw std::runtime_error("Failed to connect to USB printer");
            if (!sent.sent)
                throw std::runtime_error("Failed to print to USB printer: " + name + " (" + sent.failure +
                                         ")");
        }
    } catch (const std::exception& e) {
        // Puts one prefix before both network and installed-printer errors; openDrawer catches the
        // result and turns it into the message shown.
        throw std::runtime_error("Printer error: " + JsonUtil::exceptionText(e));
    }
}
