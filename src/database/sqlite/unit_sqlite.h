#pragma once

#include "database/database_helper.h"
#include "model/unit_model.h"

#include <QCoro/QCoroTask>

#include <optional>

// Units of measure in the local database.
class UnitSqlite {
public:
    UnitSqlite() : m_dbHelper(DatabaseHelper::instance()) {}

    // Every unit, or that unit and every unit derived from it.
    QCoro::Task<Rows> getUnits(std::optional<long long> unitId = std::nullopt);
    // The new row id, stamped with the local time; throws when the insert fails.
    QCoro::Task<long long> insertUnit(UnitModel unit);

private:
    DatabaseHelper& m_dbHelper;
};
