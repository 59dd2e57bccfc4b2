#pragma once

#include "database/mssql/mssql_connection.h"
#include "database/sqlite_connection.h" // Rows
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <string>
#include <vector>

// The reference-data kinds, each with its record and the insert and read of
// both its stores, as the controllers call them: the record is read from the
// server's element first.
namespace ReferenceStoreKinds {

struct Kind {
    const char* name;
    const char* table;
    std::function<Json()> fixture;
    // The local insert; row-id stores answer the id as a number, the others
    // their status map.
    std::function<QCoro::Task<Json>(const Json&)> insertLocal;
    std::function<QCoro::Task<Rows>()> readLocal;
    std::function<QCoro::Task<Json>(MSSQLConnection&, const Json&)> insertServer;
    std::function<QCoro::Task<std::string>(MSSQLConnection&)> readServer;
    // The record reader the controllers apply to each row.
    std::function<void(const Json&)> reader;
};

const std::vector<Kind>& kinds();
// Throws std::out_of_range for an unknown name.
const Kind& kind(const std::string& name);

} // namespace ReferenceStoreKinds
