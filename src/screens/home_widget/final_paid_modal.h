#pragma once

#include "sale/payment_dialog.h"
#include "state/home_widget/final_paid_modal_state.h"

#include <QColor>
#include <QDialog>

#include <map>
#include <string>

class AppButton;
class QLabel;
class QLineEdit;
class SummaryRow;

// "Confirm Invoice": takes payment for a sale. Opened with all of the
// sale's values, by the totals panel or by the order screens. "Confirm"
// starts the checkout of the totals panel's session, or hands the started
// payload routine to the order screens (Collaborators::handOff), and
// closes; a click outside closes it handing nothing on (dismissed()).
class FinalPaidModal : public QDialog {
    Q_OBJECT
public:
    // The print question is this dialog's own unless one is given.
    FinalPaidModal(PaymentDialog::Sale sale, FinalPaidModalState::Collaborators with = {},
                   QWidget* parent = nullptr);

    FinalPaidModalState& state() const { return *m_state; }

    // The walk-in refusal's texts (the same in every language).
    static constexpr const char* insufficientTitle = "Insufficient Payment";
    static constexpr const char* insufficientText = "Balance payment is not allowed for walk-in customers.";

protected:
    void paintEvent(QPaintEvent* event) override;

signals:
    // Closed without handing anything on.
    void dismissed();

private:
    static constexpr int edgeWidth = 2;
    static inline const QColor edgeColour{0x9E, 0x9E, 0x9E};

    QCoro::Task<void> confirm();
    void refresh();
    void showInsufficient();

    FinalPaidModalState* m_state;
    bool m_handedOn = false;
    SummaryRow* m_receivable;
    SummaryRow* m_discount;
    SummaryRow* m_serviceCharge;
    SummaryRow* m_total;
    SummaryRow* m_change;
    std::map<std::string, AppButton*> m_methods;
    QLineEdit* m_amount;
    QLineEdit* m_card;
    QWidget* m_cardBox;
    QLabel* m_refusal;
};
