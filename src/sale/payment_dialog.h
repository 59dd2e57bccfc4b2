#pragma once

#include "helpers/json.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The payment dialog's rules as a value that each cashier action changes:
// the method, the amount and card fields' texts and the change. The dialog
// shows these and forwards input; reading settings, the print question and
// handing the map on are its own.
class PaymentDialog {
public:
    // What the dialog is opened with.
    struct Sale {
        std::string saleId; // "" for a new sale
        double finalTotal = 0;
        double discount = 0;
        std::string discountType = "fixed";
        double serviceCharge = 0;
        Json cart = Json::array();
        std::string typeOfServiceId;
        long long contactId = 1;
        double charge = 0;
        std::optional<long long> waiterId;
        std::optional<long long> tableId;
        std::optional<Json> payments; // a stored sale's payments: maps of "method" and "amount"
        Json descriptions = Json::object();
    };

    static constexpr const char* cash = "CASH";
    static constexpr const char* card = "CARD";
    static constexpr const char* cashAndCard = "CASH + CARD";
    static constexpr const char* reward = "custom_pay_7";
    static constexpr long long walkInContactId = 1;

    // The keypad's keys, row by row. The Clear key is told by this key,
    // never by its label, which follows the display language.
    static constexpr const char* clearKey = "clear";
    static const std::array<const char*, 16>& keypadKeys();

    // Opening: the amount field holds the final total as decimal text, the
    // card field "0.0", the method "CASH"; a stored sale's payments are then
    // taken over.
    explicit PaymentDialog(Sale sale);

    // "Cash", "Card" and "Cash + Card": only the method changes (and the
    // change shown follows it).
    void chooseMethod(const std::string& method);
    // The reward method: the whole total becomes a fixed discount, the total
    // 0 and the amount "0.00". Nothing when it is already the method.
    void chooseReward();
    void fullPayment();
    void fullDue();

    // What the cashier types. In "CASH + CARD" the other field becomes the
    // rest of the total with two decimals.
    void typeAmount(std::string text);
    void typeCard(std::string text);

    void pressKey(std::string_view key);

    // A walk-in customer may not pay less than the total: the amount (plus
    // the card part in "CASH + CARD") below the final total.
    bool walkInUnderpays() const;

    // Why "Confirm" is refused: the sale's totals as the totals panel
    // refuses them (FinalTotal::refusal: a final total below zero, a
    // discount or charge out of range), or a received amount (the card part
    // too in "CASH + CARD") that is negative, above the ceiling, or a text
    // that is neither empty nor a number.
    std::optional<std::string> refusal() const;

    // The checkout map of "Confirm", keys in the routine's order.
    Json checkoutMap(std::optional<long long> locationId, bool printInvoice) const;

    const std::string& method() const { return m_method; }
    const std::string& amountText() const { return m_amount; }
    const std::string& cardText() const { return m_card; }
    double change() const { return m_change; }
    const Sale& sale() const { return m_sale; }
    // The first summary row: final total + discount − service charge.
    double amountReceivable() const;

private:
    void takeOverPayments(const Json& payments);
    void calculateChange();
    double amountValue() const;
    double cardValue() const;

    Sale m_sale;
    std::string m_method = cash;
    std::string m_amount;
    std::string m_card;
    double m_change = 0;
};
