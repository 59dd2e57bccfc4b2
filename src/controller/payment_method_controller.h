#pragma once

#include "api/payment_method_service.h"
#include "controller/download_result.h"
#include "database/mssql/mssql_connection.h"
#include "database/mssql/payment_method_mssql.h"
#include "database/sqlite/payment_methods_sqlite.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

// Payment methods of the business locations: read from the store that selectedServer names at each call,
// and copied from the back office record by record.
class PaymentMethodController {
public:
    QCoro::Task<std::vector<PaymentMethod>>
    getPaymentMethods(std::optional<long long> businessLocationId = std::nullopt);
    // Never throws: the result says what was stored or what ended the download.
    QCoro::Task<DownloadResult> getOnlinePaymentMethods();
    QCoro::Task<Json> addPaymentMethod(PaymentMethod method);

private:
    PaymentMethodMSSQL m_mssql{MSSQLConnection::instance()};
    PaymentMethodSqlite m_sqlite;
    PaymentMethodService m_service;
};
