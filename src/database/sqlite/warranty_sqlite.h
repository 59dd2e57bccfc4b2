#pragma once

#include "database/database_helper.h"
#include "model/warranty_model.h"

#include <QCoro/QCoroTask>

#include <optional>

// Warranties in the local database.
class WarrantySqlite {
public:
    WarrantySqlite() : m_dbHelper(DatabaseHelper::instance()) {}

    // Every warranty, or the one with that (the server's) id.
    QCoro::Task<Rows> getWarranties(std::optional<long long> id = std::nullopt);
    // The new row id, stamped with the local time; throws when the insert fails.
    // Kept under the server's id: loading again replaces that row.
    QCoro::Task<long long> insertWarranty(WarrantyModel warranty);

private:
    DatabaseHelper& m_dbHelper;
};
