#pragma once

#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <string>

// Empties one table by name for the load-data screens' "Delete All":
// SqliteService for the local file, MSSQLService for SQL Server. Each accepts
// only its own known table names.
class TableDeleteService {
public:
    virtual ~TableDeleteService() = default;

    // A status map: "success" when the table was emptied (the local store
    // answers "error" for a table that was already empty).
    virtual QCoro::Task<Json> deleteTable(std::string table) = 0;
};
