/*
 * Passes reads and inserts of payment methods on to ReferenceMSSQL with the shared column
 * description and this object's connection; nothing is cached here.
 */
#include "database/mssql/payment_method_mssql.h"

#include "database/mssql/reference_mssql.h"

QCoro::Task<std::string> PaymentMethodMSSQL::getPaymentMethods(std::optional<long long> businessLocationId) {
    return ReferenceMSSQL::read(m_connection, ReferenceColumns::paymentMethods(), businessLocationId);
}

QCoro::Task<Json> PaymentMethodMSSQL::insertPaymentMethod(PaymentMethod method) {
    return ReferenceMSSQL::insert(m_connection, ReferenceColumns::paymentMethods(), method);
}
