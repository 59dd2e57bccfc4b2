#pragma once

#include "model/register_model.h"
#include "sale/register_figures.h"

#include <QFrame>

#include <array>
#include <functional>
#include <string>

class QLineEdit;

// One open register's report in the close-register dialog, with the four
// closing amounts: the closing count and the deposit typed, the balance
// retained and the difference computed (RegisterFigures). Every change, and
// the seeded values once the card is first shown, go to the values callback.
class RegisterCard : public QFrame {
    Q_OBJECT
public:
    // The four numbers, then the closing-amount and deposit texts they were
    // read from.
    using ValuesCallback =
        std::function<void(double closingAmount, double cashDeposit, double balanceRetained,
                           double differenceNoticed, const std::string& closingText, const std::string& depositText)>;

    RegisterCard(RegisterModel registerModel, ValuesCallback onValues, QWidget* parent = nullptr);

    const RegisterFigures& figures() const { return m_figures; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _sendDataToParent();
    void _updateDifferenceNoticed(const QString& text);
    void _updateBalanceRetained(const QString& text);
    QWidget* section(const QString& title, QWidget* content);

    RegisterModel m_register;
    ValuesCallback m_onValues;
    RegisterFigures m_figures;
    bool m_sentFirst = false;
    QLineEdit* m_closing = nullptr;
    QLineEdit* m_deposit = nullptr;
    QLineEdit* m_balance = nullptr;
    QLineEdit* m_difference = nullptr;
};
