#pragma once

#include "database/database_helper.h"
#include "model/business_location_model.h"

#include <QCoro/QCoroTask>

#include <optional>

// Business locations in the local database.
class BusinessLocationSqlite {
public:
    BusinessLocationSqlite() : m_dbHelper(DatabaseHelper::instance()) {}

    // Every location, or the one with that id. A database error reaches the caller.
    QCoro::Task<Rows> getBusinessLocations(std::optional<long long> locationId = std::nullopt);
    // A status map; a location whose id is stored replaces that row. The dates
    // are not kept.
    QCoro::Task<Json> insertBusinessLocation(BusinessLocation location);

private:
    DatabaseHelper& m_dbHelper;
};
