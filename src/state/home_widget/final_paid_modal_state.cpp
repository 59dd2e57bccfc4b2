/*
 * Takes a payment dialog from the cashier's input to a started checkout. The input methods pass
 * each action to the payment and announce it, while confirm() runs as one coroutine: it checks the
 * amounts, asks up to two questions, builds the checkout map and gives it to the session or the
 * routine. The object can be destroyed while a question is open, so confirm() tests a guarded
 * pointer after each wait before it touches a member again. The busy flag keeps a second
 * confirmation out until the first returns or throws.
 */
#include "state/home_widget/final_paid_modal_state.h"

#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"

#include "controller/checkout_run.h"
#include "controller/posts_in_flight.h"
#include "controller/sale_posting.h"
#include "controller/sell_controller.h"
#include "controller/store_sync_marks.h"
#include "model/read_rules.h"
#include "state/home_widget/sale/sale_session.h"

namespace {

// The marks of the chosen store: a sale whose last send got no answer (or
// whose send runs now) is asked about; one whose marks cannot be read too.
QCoro::Task<std::optional<std::string>> storedSendCheck(long long sellId) {
    SellController sales;
    // A failure of this look-up is not caught here: it reaches confirm(), which clears the busy
    // flag and throws it on.
    const std::optional<SellModel> sell = co_await sales.findSell(sellId);
    if (!sell)
        co_return std::nullopt;
    const SaleRef ref{sellId, sell->invoiceNo};
    // A send running now is enough for the question by itself, even when the marks hold no row for
    // the sale.
    bool unknown = PostsInFlight::shared().isPosting(ref);
    try {
        const std::optional<SyncMarks::Row> row = co_await StoreSyncMarks::shared().find(ref);
        unknown = unknown || (row && row->state == SyncMarks::State::unknown);
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Sale post marks unreadable: ") + e.what());
        // Unreadable marks lean towards asking, since staying silent could send the sale again
        // without the cashier's yes.
        unknown = true;
    }
    if (!unknown)
        co_return std::nullopt;
    co_return SalePosting::sendAnywayQuestion(sell->invoiceNo);
}

} // namespace

FinalPaidModalState::FinalPaidModalState(PaymentDialog::Sale sale, QObject* parent)
    : FinalPaidModalState(std::move(sale), Collaborators{}, parent) {}

// m_session must read from m_with, as the parameter has been moved out by then. This relies on the
// header declaring m_with before m_session, because members are initialised in that order.
FinalPaidModalState::FinalPaidModalState(PaymentDialog::Sale sale, Collaborators with, QObject* parent)
    : QObject(parent), m_payment(std::move(sale)), m_with(std::move(with)), m_session(m_with.session) {
    if (!m_with.routine)
        m_with.routine = CheckoutRoutines::payload();
    if (!m_with.sendCheck)
        m_with.sendCheck = storedSendCheck;
    // Both settings are read once, so a change made while the dialog is open does not reach it.
    Settings& settings = m_with.settings ? *m_with.settings : Settings::instance();
    m_locationId = settings.getInt(SettingsKeys::selectedLocationId);
    m_printConfirm = settings.getBool(SettingsKeys::printConfirmAlert, false);
}

void FinalPaidModalState::chooseMethod(const std::string& method) {
    m_payment.chooseMethod(method);
    edited();
}

void FinalPaidModalState::chooseReward() {
    m_payment.chooseReward();
    edited();
}

void FinalPaidModalState::fullPayment() {
    m_payment.fullPayment();
    edited();
}

void FinalPaidModalState::fullDue() {
    m_payment.fullDue();
    edited();
}

void FinalPaidModalState::typeAmount(const std::string& text) {
    m_payment.typeAmount(text);
    edited();
}

void FinalPaidModalState::typeCard(const std::string& text) {
    m_payment.typeCard(text);
    edited();
}

void FinalPaidModalState::pressKey(const std::string& key) {
    m_payment.pressKey(key);
    edited();
}

void FinalPaidModalState::edited() {
    // Emitted after each action whether or not the payment took it, so a listener should read the
    // payment anew.
    emit changed();
}

QCoro::Task<FinalPaidModalState::Confirmed> FinalPaidModalState::confirm() {
    if (m_busy)
        co_return Confirmed::ignored;
    // Set before the first wait, because the event loop still delivers clicks while a question is
    // open.
    m_busy = true;
    QPointer<FinalPaidModalState> self(this);
    try {
        if (m_payment.refusal()) {
            m_busy = false;
            co_return Confirmed::refused;
        }
        if (m_payment.walkInUnderpays()) {
            m_busy = false;
            co_return Confirmed::insufficient;
        }
        // A stored sale that may already be on the back office is sent again
        // only on the cashier's yes, asked before anything is stored.
        bool sendAnyway = false;
        // Without a whole-number sale id there is no stored sale to look up, so the send check is
        // skipped.
        const std::optional<long long> sellId = ReadRules::wholeNumber(m_payment.sale().saleId);
        if (sellId) {
            // Copied into the coroutine's frame, so the callable and its captures outlive m_with
            // if the dialog is destroyed during the wait.
            const SendCheck check = m_with.sendCheck;
            const std::optional<std::string> question = co_await check(*sellId);
            if (!self)
                co_return Confirmed::ignored;
            if (question) {
                const Question ask = m_with.askSendAnyway;
                bool yes = false;
                if (ask)
                    yes = co_await ask(*question);
                if (!self)
                    co_return Confirmed::ignored;
                if (!yes) {
                    m_busy = false;
                    co_return Confirmed::kept;
                }
                sendAnyway = true;
            }
        }
        bool printInvoice = true;
        if (m_printConfirm && m_with.askPrint) {
            printInvoice = co_await m_with.askPrint();
            if (!self)
                co_return Confirmed::ignored;
        }
        Json map = m_payment.checkoutMap(m_locationId, printInvoice);
        if (sendAnyway)
            map[CheckoutRun::sendAnywayKey] = true;
        if (m_session) {
            m_session->checkout(std::move(map));
        } else {
            QCoro::Task<void> started = m_with.routine(std::move(map));
            if (m_with.handOff)
                m_with.handOff(std::move(started));
        }
    } catch (...) {
        // A failure may arrive after the dialog is gone, and then there is no flag left to clear.
        if (self)
            m_busy = false;
        throw;
    }
    m_busy = false;
    co_return Confirmed::handedOn;
}
