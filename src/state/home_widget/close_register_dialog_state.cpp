/*
 * Holds the values a register report reads, starts the report's print and the request for past
 * registers, and exposes the report's calculations. The values object is shared: a print takes its
 * own reference, so it can finish after this state is gone, and only its message depends on the
 * state still existing. Past registers are stored as a pending answer in the same values rather
 * than awaited here. The static operations forward to RegisterReport and use no state of this
 * object.
 */
#include "state/home_widget/close_register_dialog_state.h"

#include "controller/register_controller.h"
#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "printing/register_report.h"
#include "state/shell_events.h"

#include <QPointer>

namespace {

QCoro::Task<std::vector<RegisterModel>> backOfficePastRegisters(long long locationId) {
    // The controller is a local of the coroutine, so it stays alive until the answer has arrived.
    RegisterController controller;
    co_return co_await controller.getOpenedPastRegister(locationId);
}

// Takes the function by value so the coroutine's own frame owns it. The fetch may still be running
// after the caller's copy is gone.
QCoro::Task<std::vector<RegisterModel>> fetchWith(CloseRegisterDialogState::PastRegisterFetch fetch,
                                                  long long locationId) {
    co_return co_await fetch(locationId);
}

} // namespace

CloseRegisterDialogState::CloseRegisterDialogState(QObject* parent)
    : CloseRegisterDialogState(Collaborators(), parent) {}

CloseRegisterDialogState::CloseRegisterDialogState(Collaborators with, QObject* parent)
    : QObject(parent), m_with(std::move(with)) {
    // Only the fetch gets its default here. Null settings and shell stay null and are resolved at
    // each use.
    if (!m_with.fetchPastRegisters)
        m_with.fetchPastRegisters = backOfficePastRegisters;
    // The changed emitted by this call reaches no one, since nothing can be connected during
    // construction; the creator reads values() itself.
    _loadSavedPrinters();
}

void CloseRegisterDialogState::_loadSavedPrinters() {
    m_values->_loadSavedPrinters();
    emit changed();
}

QCoro::Task<void> CloseRegisterDialogState::_printSample(RegisterModel registerModel) {
    // Not a coroutine itself: it hands everything to the static print, whose frame then holds no
    // bare pointer to this state.
    return print(m_values, QPointer<CloseRegisterDialogState>(this), std::move(registerModel));
}

QCoro::Task<void> CloseRegisterDialogState::print(std::shared_ptr<CloseRegisterValues> values,
                                                  QPointer<CloseRegisterDialogState> self,
                                                  RegisterModel registerModel) {
    // The values move into the print, which keeps them alive for as long as it runs. No message in
    // the result means there is nothing to show.
    const std::optional<CloseRegisterValues::Message> message =
        co_await CloseRegisterValues::_printSample(std::move(values), std::move(registerModel));
    // A dialog that is gone shows nothing: the console holds the outcome.
    if (!message || !self)
        co_return;
    // Looked up after the await and through self, which the check above has just found alive.
    ShellEvents& shell = self->m_with.shell ? *self->m_with.shell : ShellEvents::installed();
    shell.showMessage(message->text, message->success ? MessageKind::success : MessageKind::error,
                      message->durationMs);
}

void CloseRegisterDialogState::GetPastRegister() {
    Settings& settings = m_with.settings ? *m_with.settings : Settings::instance();
    const std::optional<long long> locationId = settings.getInt(SettingsKeys::selectedLocationId);
    // Without a saved location nothing is requested, an earlier pending answer stays in place and
    // no changed is emitted.
    if (!locationId)
        return;
    // Copied into locals so the lambda captures these and not this, because the request can
    // outlive the dialog.
    const PastRegisterFetch fetch = m_with.fetchPastRegisters;
    const long long id = *locationId;
    m_values->pendingPastRegisters = PendingRegisters::start([fetch, id]() { return fetchWith(fetch, id); });
    emit changed();
}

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

// Returns the report's own task with both arguments moved in, so awaiting it waits for that send
// directly.
QCoro::Task<void> CloseRegisterDialogState::_sendToPrinter(SavedPrinter printer, QByteArray bytes) {
    return RegisterReport::_sendToPrinter(std::move(printer), std::move(bytes));
}
