#pragma once

#include <string>
#include <vector>

class SqliteConnection;

struct ColumnSchema {
    std::string name;
    std::string declaration; // type and constraint, as in CREATE TABLE
};

struct TableSchema {
    std::string name;
    std::vector<ColumnSchema> columns;
};

// The schema a new local database file receives (user version 1, 23 tables).
class CreateQuery {
public:
    static const std::vector<TableSchema>& tables();
    static std::string createStatement(const TableSchema& table);
    // Runs the creation statements in order on the connection.
    static void createTables(SqliteConnection& db);
    static bool isTable(const std::string& name);
    static const TableSchema* find(const std::string& name);
};
