/*
 * Passes payment method reads and inserts to ReferenceSqlite, with the optional business location
 * as the read's filter and a status map as the insert's answer.
 */
#include "database/sqlite/payment_methods_sqlite.h"

#include "database/sqlite/reference_sqlite.h"

QCoro::Task<Rows> PaymentMethodSqlite::getPaymentMethods(std::optional<long long> businessLocationId) {
    return ReferenceSqlite::read(m_dbHelper, ReferenceColumns::paymentMethods().info, businessLocationId);
}

QCoro::Task<Json> PaymentMethodSqlite::insertPaymentMethod(PaymentMethod method) {
    return ReferenceSqlite::insertStatus(m_dbHelper, ReferenceColumns::paymentMethods(), std::move(method));
}
