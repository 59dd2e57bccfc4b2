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
        std::string keyColumn; // "id", or a given key's own name (sale_posts.sell_id)
        std::string primaryKeyName;
        std::vector<Column> columns;
        const Column* find(const std::string& column) const; // case-insensitive
    };

    // An index on one column, made by the script only where it is missing.
    struct Index {
        std::string name;
        std::string table;
        std::string column;
        bool operator==(const Index&) const = default;
    };

    // A column the script adds to a table made before it, where it is missing.
    struct AddedColumn {
        std::string table;
        std::string column;
        bool operator==(const AddedColumn&) const = default;
    };

    static const MSSQLSchemaScript& shipped(); // sql/mssql_schema.sql of this source tree
    static std::string shippedPath();
    explicit MSSQLSchemaScript(const std::string& scriptText);

    const std::vector<Table>& tables() const { return m_tables; }
    const std::vector<Index>& indexes() const { return m_indexes; }
    const std::vector<AddedColumn>& addedColumns() const { return m_addedColumns; }
    const Table* find(const std::string& table) const; // case-insensitive

    // The STRICT SQLite table that stands in for one of the script's tables:
    // plain integer keys for given ids, AUTOINCREMENT for identities,
    // case-insensitive text, date-time columns checked by pos_is_datetime().
    static std::string sqliteDdl(const Table& table);
    static std::string sqliteDdl(const Index& index);

private:
    std::vector<Table> m_tables;
    std::vector<Index> m_indexes;
    std::vector<AddedColumn> m_addedColumns;
};

bool equalsNoCase(const std::string& a, const std::string& b);
