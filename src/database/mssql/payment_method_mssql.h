#pragma once

#include "database/mssql/mssql_connection.h"
#include "helpers/json.h"
#include "model/payment_method_model.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

// Payment methods in the SQL Server database.
class PaymentMethodMSSQL {
public:
    explicit PaymentMethodMSSQL(MSSQLConnection& connection) : m_connection(connection) {}

    // Every method, or those of that business location. JSON text; "" when none, not connected or on an
    // error.
    QCoro::Task<std::string> getPaymentMethods(std::optional<long long> businessLocationId = std::nullopt);
    // A status map; never throws. The id is generated, so every insert adds a row.
    QCoro::Task<Json> insertPaymentMethod(PaymentMethod method);

private:
    MSSQLConnection& m_connection;
};
