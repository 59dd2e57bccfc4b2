#pragma once

#include "database/database_helper.h"
#include "model/brand_model.h"

#include <QCoro/QCoroTask>

#include <optional>

// Brands in the local database.
class BrandSqlite {
public:
    BrandSqlite() : m_dbHelper(DatabaseHelper::instance()) {}

    // Every brand.
    QCoro::Task<Rows> getBrands();
    // The new row id, stamped with the local time; throws when the insert fails.
    QCoro::Task<long long> insertBrand(BrandModel brand);

private:
    DatabaseHelper& m_dbHelper;
};
