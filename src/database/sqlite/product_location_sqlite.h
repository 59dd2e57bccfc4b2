#pragma once

#include "database/database_helper.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

// The product_locations table: which products each business location sells.
class ProductLocationSqlite {
public:
    ProductLocationSqlite() : m_dbHelper(DatabaseHelper::instance()) {}

    // The first 25 rows, in no set order. Empty on an error.
    QCoro::Task<Rows> getProductLocations();

    // The row's id joins the digits of product and location id. Gives the row
    // id; throws an SqlError when that id exists and a LinkIdError when it
    // cannot be formed.
    QCoro::Task<long long> insertProductLocation(long long productId, long long locationId);

private:
    DatabaseHelper& m_dbHelper;
};
