#include "state/home_widget/final_paid_modal_state.h"

#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"

#include <QPointer>

FinalPaidModalState::FinalPaidModalState(PaymentDialog::Sale sale, QObject* parent)
    : FinalPaidModalState(std::move(sale), Collaborators{}, parent) {}

FinalPaidModalState::FinalPaidModalState(PaymentDialog::Sale sale, Collaborators with, QObject* parent)
    : QObject(parent), m_payment(std::move(sale)), m_with(std::move(with)) {
    if (!m_with.routine)
        m_with.routine = CheckoutRoutines::payload();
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
    emit changed();
}

QCoro::Task<FinalPaidModalState::Confirmed> FinalPaidModalState::confirm() {
    if (m_busy)
        co_return Confirmed::ignored;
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
        bool printInvoice = true;
        if (m_printConfirm && m_with.askPrint) {
            printInvoice = co_await m_with.askPrint();
            if (!self)
                co_return Confirmed::ignored;
        }
        Json map = m_payment.checkoutMap(m_locationId, printInvoice);
        QCoro::Task<void> started = m_with.routine(std::move(map));
        if (m_with.handOff)
            m_with.handOff(std::move(started));
    } catch (...) {
        if (self)
            m_busy = false;
        throw;
    }
    m_busy = false;
    co_return Confirmed::handedOn;
}
