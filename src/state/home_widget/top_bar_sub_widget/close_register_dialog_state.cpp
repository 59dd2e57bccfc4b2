/*
 * Loads the open registers and the unsynchronised sales for the dialog, checks the amounts typed,
 * posts the close and prints the register's report. State changes are told by changed(), and a
 * load that outlasts the dialog stops at its QPointer. PostCloseRegister() refuses or builds the
 * data, then hands over to the static close(), which posts, starts the report and, on success,
 * drops the login and goes to the login screen. The print values are shared, so a report under way
 * keeps them when the dialog is gone. Loading and closing both need a saved location id.
 */
#include "state/home_widget/top_bar_sub_widget/close_register_dialog_state.h"

#include "controller/prints_in_flight.h"
#include "controller/register_controller.h"
#include "controller/sell_controller.h"
#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "printing/register_report.h"
#include "shell/shell_events.h"
#include "state/forms/typed_amount.h"

#include <QPointer>

#include <algorithm>

namespace {

QCoro::Task<std::vector<RegisterModel>> backOfficePastRegisters(long long locationId) {
    RegisterController controller;
    co_return co_await controller.getOpenedPastRegister(locationId);
}

QCoro::Task<std::vector<RegisterModel>> backOfficeOpenRegisters(long long locationId) {
    RegisterController controller;
    co_return co_await controller.getOpenedRegister(locationId);
}

QCoro::Task<bool> storeHasNonSync() {
    SellController controller;
    const std::vector<SellModel> sells = co_await controller.getSells(std::nullopt, std::nullopt, 0);
    co_return !sells.empty();
}

QCoro::Task<bool> backOfficeClose(Json closeMap) {
    RegisterController controller;
    co_return co_await controller.closeRegister(std::move(closeMap));
}

// This and the two below take their function by value: the coroutine's frame then owns it until
// the call has answered, even if the dialog that held it is destroyed.
QCoro::Task<bool> checkWith(CloseRegisterDialogState::NonSyncCheck check) {
    co_return co_await check();
}

QCoro::Task<bool> closeWith(CloseRegisterDialogState::CloseRegister close, Json closeMap) {
    co_return co_await close(std::move(closeMap));
}

QCoro::Task<std::vector<RegisterModel>> fetchWith(CloseRegisterDialogState::PastRegisterFetch fetch,
                                                  long long locationId) {
    co_return co_await fetch(locationId);
}

} // namespace

CloseRegisterDialogState::CloseRegisterDialogState(QObject* parent)
    : CloseRegisterDialogState(Collaborators(), parent) {}

CloseRegisterDialogState::CloseRegisterDialogState(Collaborators with, QObject* parent)
    : QObject(parent), m_with(std::move(with)) {
    // Each function left empty gets the back office's or the store's own, so later calls need no
    // test for an empty one. settings and shell may stay null; their accessors fall back at each
    // use.
    if (!m_with.fetchPastRegisters)
        m_with.fetchPastRegisters = backOfficePastRegisters;
    if (!m_with.fetchOpenRegisters)
        m_with.fetchOpenRegisters = backOfficeOpenRegisters;
    if (!m_with.hasNonSync)
        m_with.hasNonSync = storeHasNonSync;
    if (!m_with.closeRegister)
        m_with.closeRegister = backOfficeClose;
    _loadSavedPrinters();
}

Settings& CloseRegisterDialogState::settings() const {
    return m_with.settings ? *m_with.settings : Settings::instance();
}

ShellEvents& CloseRegisterDialogState::shell() const {
    return m_with.shell ? *m_with.shell : ShellEvents::installed();
}

// Both loads are started and not awaited: each runs on by itself, the two may end in either order,
// and each tells its own end with changed().
void CloseRegisterDialogState::initState() {
    _loadOpenedRegisters();
    _loadHasNonSync();
}

std::optional<long long> CloseRegisterDialogState::_getSavedLocationId() {
    const std::optional<long long> id = settings().getInt(SettingsKeys::selectedLocationId);
    Log::line("📍 Retrieved Location ID: " + (id ? std::to_string(*id) : std::string("null")));
    return id;
}

QCoro::Task<void> CloseRegisterDialogState::_loadOpenedRegisters() {
    const std::optional<long long> locationId = _getSavedLocationId();
    if (!locationId) {
        m_form = Form::error;
        emit changed();
        co_return;
    }
    m_form = Form::loading;
    emit changed();
    QPointer<CloseRegisterDialogState> self(this);
    try {
        const RegisterFetch fetch = m_with.fetchOpenRegisters;
        std::vector<RegisterModel> registers = co_await fetchWith(fetch, *locationId);
        if (!self)
            co_return;
        // Replaced only after a load that succeeded; after one that threw the list keeps what it
        // had.
        m_registers = std::move(registers);
        m_form = Form::close;
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error loading the open registers: ") + e.what());
        if (!self)
            co_return;
        m_form = Form::error;
    }
    emit changed();
}

QCoro::Task<void> CloseRegisterDialogState::_loadHasNonSync() {
    QPointer<CloseRegisterDialogState> self(this);
    bool found = false;
    try {
        const NonSyncCheck check = m_with.hasNonSync;
        found = co_await checkWith(check);
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error reading the unsynchronised sales: ") + e.what());
    }
    if (!self)
        co_return;
    m_hasNonSync = found;
    emit changed();
}

bool CloseRegisterDialogState::hasRunningOrders() const {
    return std::any_of(m_registers.begin(), m_registers.end(),
                       [](const RegisterModel& r) { return r.runningOrder.value_or(false); });
}

// Each turn to on starts a new fetch, even when an earlier one was made; turning off starts none
// and leaves the pending registers in place.
void CloseRegisterDialogState::toggleBound() {
    m_values->bindWithPast = !m_values->bindWithPast;
    emit changed();
    if (m_values->bindWithPast)
        GetPastRegister();
}

void CloseRegisterDialogState::_handleValuesChanged(double closingAmount, double cashDeposit,
                                                    double balanceRetained, double differenceNoticed,
                                                    std::string closingText, std::string depositText) {
    // The order is a rule: closeRefusal() and PostCloseRegister() read these by place, 0 the
    // closing amount, 1 the deposit, 2 the balance retained and 3 the difference.
    m_closingValues = {closingAmount, cashDeposit, balanceRetained, differenceNoticed};
    // The raw texts are kept beside the figures because a figure no longer shows whether its text
    // could be read.
    m_closingText = std::move(closingText);
    m_depositText = std::move(depositText);
    emit changed();
    Log::lines({"Updated Values:", "Closing Amount: " + JsonUtil::numberText(closingAmount),
                "Cash Deposit: " + JsonUtil::numberText(cashDeposit),
                "Balance Retained: " + JsonUtil::numberText(balanceRetained),
                "Difference Noticed: " + JsonUtil::numberText(differenceNoticed)});
}

void CloseRegisterDialogState::printFirst() {
    if (!m_registers.empty())
        _printSample(m_registers.front());
}

// Gives the first reason not to post, or none. The texts come before the figures, as a figure
// means nothing when its text could not be read. A closing amount of 50 with a deposit of 80
// leaves -30 retained; when the closing amount is then raised to 100, the deposit check passes (80
// is not above 100) and the -30 is still refused by the last one.
std::optional<std::string> CloseRegisterDialogState::closeRefusal() const {
    // The card reads a closing amount it cannot read as the expected cash and
    // such a deposit as 0: fine for its live figures, but posted they would
    // hide a shortage.
    using TypedAmount::Empty;
    if (const auto problem = TypedAmount::problem(m_closingText, Empty::allowed))
        return "Closing Amount: " + *problem;
    if (const auto problem = TypedAmount::problem(m_depositText, Empty::allowed))
        return "Cash Deposit: " + *problem;
    // Against the closing amount as its field reads now: the balance retained
    // shown may still be the one of an earlier closing amount.
    if (m_closingValues[1] > m_closingValues[0])
        return std::string("The cash deposit cannot be above the closing amount.");
    // That balance is recomputed only with the deposit: one left negative by
    // a deposit typed before a higher closing amount is cash that is not there.
    if (m_closingValues[2] < 0)
        return std::string("The balance retained cannot be negative: enter the cash deposit again.");
    return std::nullopt;
}

QCoro::Task<bool> CloseRegisterDialogState::PostCloseRegister(RegisterModel registerModel) {
    // A second call while a close is under way is turned away, so that close is not posted twice.
    if (m_closing)
        co_return false;
    if (const std::optional<std::string> refusal = closeRefusal()) {
        shell().showMessage(*refusal, MessageKind::error);
        co_return false;
    }
    const std::optional<long long> locationId = _getSavedLocationId();
    if (!locationId) {
        Log::line("❌ Location ID not found in the settings store");
        co_return false;
    }
    Json closeMap = Json::object();
    closeMap["closingAmount"] = m_closingValues[0];
    closeMap["cashDeposit"] = m_closingValues[1];
    closeMap["balanceRetained"] = m_closingValues[2];
    closeMap["differenceNoticed"] = m_closingValues[3];
    closeMap["locationId"] = *locationId;
    Log::line("📤 Sending Register Close Data: " + closeMap.dump());
    // Set before the first wait, so no second call can slip in between; close() sets it back once
    // the back office has answered or failed.
    m_closing = true;
    emit changed();
    co_return co_await close(QPointer<CloseRegisterDialogState>(this), m_with.closeRegister,
                             std::move(closeMap), std::move(registerModel));
}

// self must be alive on entry: it is followed without a test up to the first wait, and after that
// only behind one.
QCoro::Task<bool> CloseRegisterDialogState::close(QPointer<CloseRegisterDialogState> self,
                                                  CloseRegister closeRegister, Json closeMap,
                                                  RegisterModel registerModel) {
    // Settings and shell are taken now: the dialog may be gone once the
    // back office answers, and the report and the log out still follow.
    Settings& settings = self->settings();
    ShellEvents& events = self->shell();
    const std::shared_ptr<CloseRegisterValues> values = self->m_values;
    // Closing the till right after this waits for the report: the print
    // below holds it from its own start.
    std::optional<PrintsInFlight::Running> reportDue(std::in_place, PrintsInFlight::shared(),
                                                     PrintsInFlight::Step::registerClose);
    bool closed = false;
    try {
        closed = co_await closeWith(closeRegister, std::move(closeMap));
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error closing the register: ") + e.what());
    }
    // Started without waiting and whatever the answer was: a close that failed prints its report
    // too. The print counts itself as running before its first wait, so the hold below is let go
    // only after the next one is in place, and a till being closed finds no gap between them.
    print(values, self, registerModel);
    reportDue.reset();
    Log::line(closed ? "true" : "false");
    if (self) {
        self->m_closing = false;
        emit self->changed();
    }
    if (!closed)
        co_return false;
    settings.remove(SettingsKeys::username);
    settings.remove(SettingsKeys::password);
    settings.remove(SettingsKeys::token);
    Log::line("🔑 User data cleared. Navigating to LoginScreen...");
    // Changing the screen may destroy the dialog, so self is tested anew before registerClosed.
    events.goTo(Route{RouteNames::loginScreen, nullptr, {}});
    if (self)
        emit self->registerClosed();
    co_return true;
}

void CloseRegisterDialogState::_loadSavedPrinters() {
    m_values->_loadSavedPrinters();
    emit changed();
}

QCoro::Task<void> CloseRegisterDialogState::_printSample(RegisterModel registerModel) {
    return print(m_values, QPointer<CloseRegisterDialogState>(this), std::move(registerModel));
}

QCoro::Task<void> CloseRegisterDialogState::print(std::shared_ptr<CloseRegisterValues> values,
                                                  QPointer<CloseRegisterDialogState> self,
                                                  RegisterModel registerModel) {
    // A till closed meanwhile ends once the report is out (or its printers
    // gave up).
    const PrintsInFlight::Running printing(PrintsInFlight::shared(), PrintsInFlight::Step::registerReport);
    const std::optional<CloseRegisterValues::Message> message =
        co_await CloseRegisterValues::_printSample(std::move(values), std::move(registerModel));
    // A dialog that is gone shows nothing: the console holds the outcome.
    if (!message || !self)
        co_return;
    ShellEvents& shell = self->m_with.shell ? *self->m_with.shell : ShellEvents::installed();
    shell.showMessage(message->text, message->success ? MessageKind::success : MessageKind::error,
                      message->durationMs);
}

// Starts the fetch of the past registers and leaves it pending in the shared values, which print()
// hands to the report; without a saved location nothing starts and what was pending stays.
void CloseRegisterDialogState::GetPastRegister() {
    Settings& settings = m_with.settings ? *m_with.settings : Settings::instance();
    const std::optional<long long> locationId = settings.getInt(SettingsKeys::selectedLocationId);
    if (!locationId)
        return;
    const PastRegisterFetch fetch = m_with.fetchPastRegisters;
    const long long id = *locationId;
    // The lambda carries the function and the id, not the object, so the fetch does not need the
    // dialog to live on.
    m_values->pendingPastRegisters = PendingRegisters::start([fetch, id]() { return fetchWith(fetch, id); });
    emit changed();
}

// From here down the methods only pass their arguments on to RegisterReport and keep nothing: a
// change to how a report is built or registers are combined belongs there, and reaches this dialog
// through these calls.
QByteArray CloseRegisterDialogState::_generateRegisterDetails(const EscPosEncoder& generator,
                                                              const RegisterModel& registerModel,
                                                              const std::string& title,
                                                              bool printProductDetails) {
    return RegisterReport::_generateRegisterDetails(generator, registerModel, title, printProductDetails);
}

RegisterModel CloseRegisterDialogState::_combineRegisters(const RegisterModel& current,
                                                          const std::vector<RegisterModel>& past) {
    return RegisterReport::_combineRegisters(current, past);
}

std::optional<std::vector<RegisterModel::LabelAmounts>>
CloseRegisterDialogState::_combineOnlineSalesBreakdown(
    const std::optional<std::vector<RegisterModel::LabelAmounts>>& currentBreakdown,
    const std::vector<RegisterModel>& past) {
    return RegisterReport::_combineOnlineSalesBreakdown(currentBreakdown, past);
}

double CloseRegisterDialogState::_sumValues(std::optional<double> initial,
                                            const std::vector<std::optional<double>>& values) {
    return RegisterReport::_sumValues(initial, values);
}

std::string CloseRegisterDialogState::_combineUsernames(const std::optional<std::string>& currentUsername,
                                                        const std::vector<RegisterModel>& past) {
    return RegisterReport::_combineUsernames(currentUsername, past);
}

std::string CloseRegisterDialogState::_removeArabic(const std::string& text) {
    return RegisterReport::_removeArabic(text);
}

// Gives back RegisterReport's own task, so awaiting it waits for that send.
QCoro::Task<void> CloseRegisterDialogState::_sendToPrinter(SavedPrinter printer, QByteArray bytes) {
    return RegisterReport::_sendToPrinter(std::move(printer), std::move(bytes));
}
