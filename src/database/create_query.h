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

    // Tables beside the schema's own (none of the 23, none of the delete
    // service's): every file gets them at each open, whatever its version,
    // with the columns it lacks added. Only sale_posts, which the SQL Server
    // script makes as well: what the tills of a store share of what they send.
    static const std::vector<TableSchema>& besideTables();
    // Makes each beside table where it is missing and adds its missing
    // columns, in one write transaction.
    static void createBesideTables(SqliteConnection& db);
};
