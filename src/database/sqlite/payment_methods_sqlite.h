#pragma once

#include "database/database_helper.h"
#include "model/payment_method_model.h"

#include <QCoro/QCoroTask>

#include <optional>

// Payment methods in the local database.
class PaymentMethodSqlite {
public:
    PaymentMethodSqlite() : m_dbHelper(DatabaseHelper::instance()) {}

    // Every method, or those of one business location; account_id comes back as
    // text. A database error reaches the caller.
    QCoro::Task<Rows> getPaymentMethods(std::optional<long long> businessLocationId = std::nullopt);
    // A status map. The id is generated, so each insert adds a row.
    QCoro::Task<Json> insertPaymentMethod(PaymentMethod method);

private:
    DatabaseHelper& m_dbHelper;
};
