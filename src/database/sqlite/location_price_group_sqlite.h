#pragma once

#include "database/database_helper.h"
#include "model/location_price_group_model.h"

#include <QCoro/QCoroTask>

#include <optional>

// Prices of the types of service per location in the local database.
class LocationPriceGroupSqlite {
public:
    LocationPriceGroupSqlite() : m_dbHelper(DatabaseHelper::instance()) {}

    // Every price group.
    QCoro::Task<Rows> getLocationPriceGroups();
    // The SQLite row id (the table has no id column); throws when the insert
    // fails. The same group may be stored twice.
    QCoro::Task<long long> insertLocationPriceGroup(LocationPriceGroup group);

private:
    DatabaseHelper& m_dbHelper;
};
