#include "state/home_widget/top_bar_sub_widget/open_register_modal_state.h"

#include "api/register_service.h"
#include "helpers/log.h"
#include "model/read_rules.h"
#include "sale/final_total.h"
#include "shell/shell_events.h"
#include "state/forms/typed_amount.h"

namespace {

QCoro::Task<Json> backOfficeCreate(long long locationId, double initialAmount) {
    RegisterService service;
    co_return co_await service.createRegister(locationId, initialAmount);
}

QCoro::Task<Json> createWith(OpenRegisterModalState::CreateRegister create, long long locationId,
                             double amount) {
    co_return co_await create(locationId, amount);
}

} // namespace

OpenRegisterModalState::OpenRegisterModalState(long long locationId, std::optional<std::string> cashReturned,
                                               QObject* parent)
    : OpenRegisterModalState(locationId, std::move(cashReturned), Collaborators(), parent) {}

OpenRegisterModalState::OpenRegisterModalState(long long locationId, std::optional<std::string> cashReturned,
                                               Collaborators with, QObject* parent)
    : QObject(parent), m_locationId(locationId), m_cashReturned(std::move(cashReturned)),
      m_with(std::move(with)) {
    if (!m_with.createRegister)
        m_with.createRegister = backOfficeCreate;
}

void OpenRegisterModalState::setAmountText(std::string text) {
    m_amountText = std::move(text);
    m_valid = !m_amountText.empty();
    emit changed();
}

QCoro::Task<void> OpenRegisterModalState::submit() {
    if (!m_valid || m_submitting)
        co_return;
    ShellEvents& events = m_with.shell ? *m_with.shell : ShellEvents::installed();
    // A text that is no number opens nothing: a day started on a float of 0
    // when the cashier counted 100 would pass for a good opening.
    const std::optional<double> typed = ReadRules::decimalNumber(m_amountText);
    if (!typed) {
        events.showMessage(TypedAmount::problem(m_amountText).value_or(TypedAmount::notANumber),
                           MessageKind::error);
        co_return;
    }
    const double amount = *typed + 0.0; // "-0" is 0, not -0.0
    // The bound every amount the cashier types has: beyond it the field
    // holds a scanned code or a slip of the finger, not a float.
    if (FinalTotal::outOfRange(amount)) {
        events.showMessage(outOfRangeMessage, MessageKind::error);
        co_return;
    }
    m_submitting = true;
    emit changed();
    co_await run(QPointer<OpenRegisterModalState>(this), m_with.createRegister, m_with.shell, m_locationId,
                 amount);
}

QCoro::Task<void> OpenRegisterModalState::run(QPointer<OpenRegisterModalState> self, CreateRegister create,
                                              ShellEvents* shell, long long locationId, double amount) {
    bool answered = false;
    try {
        const Json answer = co_await createWith(create, locationId, amount);
        answered = true;
        // A refusal closes the dialog too (one that cannot be dismissed would
        // lock the till) but says why; the next register check asks again.
        if (answer.is_object() && answer.contains("error")) {
            const Json& error = answer["error"];
            ShellEvents& events = shell ? *shell : ShellEvents::installed();
            events.showMessage(error.is_string() ? error.get<std::string>() : error.dump(),
                               MessageKind::error);
        }
    } catch (const std::exception& e) {
        Log::line(std::string("Error creating register: ") + e.what());
    }
    if (!self)
        co_return;
    self->m_submitting = false;
    emit self->changed();
    if (answered)
        emit self->finished();
}
