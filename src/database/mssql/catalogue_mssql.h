#pragma once

#include "database/mssql/mssql_connection.h"
#include "database/schema/table_columns.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <string>

// The insert shared by the variation, combo and link stores: one row of a
// described table from a map, answered with a status map.
struct CatalogueMssqlTexts {
    std::string starting; // the console line before the statement; empty: the link id
    std::string done;
    std::string success;
    std::string errorPrefix;
};

QCoro::Task<Json> insertCatalogueMssqlRow(MSSQLConnection& connection, const TableColumns& columns, Json map,
                                          CatalogueMssqlTexts texts);
