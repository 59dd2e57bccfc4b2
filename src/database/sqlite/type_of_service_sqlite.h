#pragma once

#include "database/database_helper.h"
#include "model/type_of_service_model.h"

#include <QCoro/QCoroTask>

#include <optional>

// Types of service in the local database.
class TypeOfServiceSqlite {
public:
    TypeOfServiceSqlite() : m_dbHelper(DatabaseHelper::instance()) {}

    // Every type of service, or the one with that id.
    QCoro::Task<Rows> getTypesOfService(std::optional<long long> id = std::nullopt);
    // The new row id, stamped with the local time; throws when the insert fails.
    QCoro::Task<long long> insertTypeOfService(TypeOfService service);

private:
    DatabaseHelper& m_dbHelper;
};
