#pragma once

#include <string>
#include <vector>

// The tables of sql/mssql_schema.sql, read back from the script itself so
// that the stand-in runs the shipped schema, not a copy of it. Only the forms
// the script uses are understood; anything else throws.
class MSSQLSchemaScript {
public:
    enum class Type { BigInt, Float, NVarChar, DateTime2 };
    enum class Key { Given, Generated, None };

    struct Column {
        std::string name;
        Type type;
        bool notNull = false;
    };
    struct Table {
        std::string name; // as the script writes it ("Contacts")
        Key key = Key::None;
        std::string primaryKeyName;
        std::vector<Column> columns;
        const Column* find(const std::string& column) const; // case-insensitive
    };

    static const MSSQLSchemaScript& shipped(); // sql/mssql_schema.sql of this source tree
    static std::string shippedPath();
    explicit MSSQLSchemaScript(const std::string& scriptText);

    const std::vector<Table>& tables() const { return m_tables; }
    const Table* find(const std::string& table) const; // case-insensitive

    // The STRICT SQLite table that stands in for one of the script's tables:
    // plain integer keys for given ids, AUTOINCREMENT for identities,
    // case-insensitive text, date-time columns checked by pos_is_datetime().
    static std::string sqliteDdl(const Table& table);

private:
    std::vector<Table> m_tables;
};

bool equalsNoCase(const std::string& a, const std::string& b);
