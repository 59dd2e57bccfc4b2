/*
 * Checks PaymentModel in both directions: toJson must write its keys in a fixed order and add a
 * transaction key for custom payment methods, and fromJson must read them back with strict kinds.
 * The fixture installs a fake clock because a custom payment without a transaction number is given
 * one made from the current time.
 */
#include "model/payment_model.h"

#include "pos_test.h"

namespace {
class PaymentModelTest : public ::testing::Test {
protected:
    // The global clock is given a pointer to this fixture's member, so TearDown has to clear it
    // before the fixture is destroyed.
    void SetUp() override { Clock::setInstance(&m_clock); }
    void TearDown() override { Clock::setInstance(nullptr); }
    // 21:05:09.250 becomes the transaction number 20240307210509: the fraction is dropped.
    FakeClock m_clock{DateTime::fromLocal(2024, 3, 7, 21, 5, 9, 250000)};
};

TEST_F(PaymentModelTest, CustomMethodsCarryTheirTransactionKey) {
    struct Case {
        const char* method;
        std::optional<std::string> transactionNo;
        const char* key; // nullptr: no transaction key
        const char* value;
    };
    // Missing and empty numbers both fall back to the clock, while cash drops even a given TX-77.
    const Case cases[] = {
        {"custom_pay_1", std::nullopt, "transaction_no_1", "20240307210509"},
        {"custom_pay_1", "", "transaction_no_1", "20240307210509"},
        {"custom_pay_2", "TX-77", "transaction_no_2", "TX-77"},
        {"custom_pay_custom_pay_3", "9", "transaction_no_3", "9"},
        {"cash", "TX-77", nullptr, nullptr},
        {"card", std::nullopt, nullptr, nullptr},
    };
    for (const Case& tc : cases) {
        const Json out = PaymentModel{5, 12.5, tc.method, std::nullopt, tc.transactionNo}.toJson();
        std::string keys;
        for (auto it = out.begin(); it != out.end(); ++it)
            keys += it.key() + ",";
        const std::string expectedKeys =
            std::string("account_id,amount,method,label,") + (tc.key ? tc.key + std::string(",") : "");
        EXPECT_EQ(keys, expectedKeys) << tc.method;
        EXPECT_TRUE(out["label"].is_null());
        if (tc.key)
            EXPECT_EQ(out[tc.key], tc.value) << tc.method;
    }
}

TEST_F(PaymentModelTest, ReadsTheFirstTransactionKeyAndChecksKinds) {
    // transaction_no_2 stands first in the text, so B wins over A and is the only one written
    // back.
    const Json two = Json::parse(R"({"account_id":3,"amount":5,"method":"custom_pay_2","label":"Talabat",
        "transaction_no_2":"B","transaction_no_1":"A"})");
    const PaymentModel p = PaymentModel::fromJson(two);
    EXPECT_EQ(p.transactionNo, "B");
    EXPECT_EQ(p.amount, 5.0);
    EXPECT_EQ(p.label, "Talabat");
    EXPECT_EQ(
        p.toJson().dump(),
        R"({"account_id":3,"amount":5.0,"method":"custom_pay_2","label":"Talabat","transaction_no_2":"B"})");

    EXPECT_FALSE(
        PaymentModel::fromJson(Json::parse(R"({"account_id":3,"method":"cash","transaction_no_1":null})"))
            .transactionNo.has_value());
    EXPECT_EQ(PaymentModel::fromJson(Json::parse(R"({"account_id":3,"method":"cash"})")).amount, 0.0);
    // A missing amount is fine, but a missing account_id or method is refused like a wrong kind.
    for (const char* bad :
         {R"({"account_id":3,"method":"cash","transaction_no_1":5})", R"({"account_id":"3","method":"cash"})",
          R"({"method":"cash"})", R"({"account_id":3})", R"({"account_id":3,"method":"cash","amount":"5"})",
          R"({"account_id":3,"method":"cash","label":1})"})
        EXPECT_THROW(PaymentModel::fromJson(Json::parse(bad)), JsonKindError) << bad;
}
} // namespace
