/*
 * Parses a SQL Server schema script into tables, indexes and added columns, and writes SQLite DDL
 * for the tables and indexes. The constructor makes three passes in script order that share
 * `consumed`, the end of the last statement understood. Text left between two matches throws,
 * apart from batch settings among the tables, so an unknown statement is not skipped silently.
 * Indexes and additions are checked against the tables already read, so the table pass must come
 * first.
 */
#include "mssql_schema_script.h"

#include <QRegularExpression>
#include <QString>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

bool equalsNoCase(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// The result points into `columns`, so it holds only while the table is neither changed nor
// destroyed; null when no column has the name in any letter case.
const MSSQLSchemaScript::Column* MSSQLSchemaScript::Table::find(const std::string& column) const {
    for (const auto& c : columns)
        if (equalsNoCase(c.name, column))
            return &c;
    return nullptr;
}

namespace {
// A column type as the script writes it (one of the forms its patterns take).
MSSQLSchemaScript::Type typeNamed(const QString& type) {
    using Type = MSSQLSchemaScript::Type;
    // A type added to the patterns needs a branch here too, or it is read as DateTime2.
    return type == "BIGINT"          ? Type::BigInt
           : type == "FLOAT"         ? Type::Float
           : type.startsWith("NVAR") ? Type::NVarChar
                                     : Type::DateTime2;
}
} // namespace

std::string MSSQLSchemaScript::shippedPath() {
    if (const char* path = std::getenv("POS_MSSQL_SCHEMA"))
        return path;
    return (std::filesystem::path(POS_SOURCE_DIR) / "sql" / "mssql_schema.sql").string();
}

const MSSQLSchemaScript& MSSQLSchemaScript::shipped() {
    // Parsed once, on first use. If reading or parsing throws, the static stays uninitialised and
    // the next call tries again.
    static const MSSQLSchemaScript script = [] {
        std::ifstream in(shippedPath());
        if (!in)
            throw std::runtime_error("cannot read " + shippedPath());
        std::stringstream text;
        text << in.rdbuf();
        return MSSQLSchemaScript(text.str());
    }();
    return script;
}

MSSQLSchemaScript::MSSQLSchemaScript(const std::string& scriptText) {
    // Comments out, then one CREATE TABLE per batch.
    QString text = QString::fromStdString(scriptText);
    // Positions such as `consumed` refer to this stripped text, not to the file.
    text.remove(QRegularExpression("--[^\n]*"));
    // The guard's name and the created name are captured apart, to be compared below. The body is
    // taken lazily up to the first line that starts with `);`, so the bracket closing
    // NVARCHAR(MAX) does not end it.
    static const QRegularExpression createTable(
        R"(IF OBJECT_ID\(N'dbo\.(\w+)', N'U'\) IS NULL\s+CREATE TABLE \[dbo\]\.\[(\w+)\] \((.*?)\n\);\s*GO)",
        QRegularExpression::DotMatchesEverythingOption);
    // Anchored at both ends, so a column with a default or another type matches nothing and is
    // refused. The captures are name, type, identity, nullness and key constraint.
    static const QRegularExpression columnLine(
        R"(^\s*\[(\w+)\] (BIGINT|FLOAT|NVARCHAR\(MAX\)|DATETIME2\(\d\))( IDENTITY\(1,1\))? (NOT NULL|NULL)(?: CONSTRAINT \[(\w+)\] PRIMARY KEY)?\s*$)");
    auto matches = createTable.globalMatch(text);
    qsizetype consumed = 0;
    while (matches.hasNext()) {
        const auto m = matches.next();
        // The second trim takes away the line breaks left between the removed words.
        if (!text.mid(consumed, m.capturedStart() - consumed)
                 .trimmed()
                 .remove(QRegularExpression(R"(SET (ANSI_NULLS|QUOTED_IDENTIFIER) ON;|GO)"))
                 .trimmed()
                 .isEmpty())
            throw std::runtime_error("mssql_schema.sql: unexpected text before table " +
                                     m.captured(2).toStdString());
        consumed = m.capturedEnd();
        // Compared with letter case, unlike find().
        if (m.captured(1) != m.captured(2))
            throw std::runtime_error("mssql_schema.sql: the existence test names another table than " +
                                     m.captured(2).toStdString());
        Table table;
        table.name = m.captured(2).toStdString();
        // Splitting only at a comma that ends its line keeps IDENTITY(1,1) whole.
        for (const QString& line : m.captured(3).split(QRegularExpression(R"(,\s*\n)"), Qt::SkipEmptyParts)) {
            const auto c = columnLine.match(line);
            if (!c.hasMatch())
                throw std::runtime_error("mssql_schema.sql: column form not understood in " + table.name +
                                         ": " + line.trimmed().toStdString());
            Column column;
            column.name = c.captured(1).toStdString();
            column.type = typeNamed(c.captured(2));
            column.notNull = c.captured(4) == "NOT NULL";
            if (!c.captured(5).isEmpty()) {
                const bool identity = !c.captured(3).isEmpty();
                // An identity is always "id"; a given key may be named for what it holds.
                if ((identity && column.name != "id") || column.type != Type::BigInt || !column.notNull)
                    throw std::runtime_error("mssql_schema.sql: unexpected key in " + table.name);
                table.key = identity ? Key::Generated : Key::Given;
                table.keyColumn = column.name;
                table.primaryKeyName = c.captured(5).toStdString();
            } else if (!c.captured(3).isEmpty()) {
                throw std::runtime_error("mssql_schema.sql: identity without key in " + table.name);
            }
            table.columns.push_back(column);
        }
        m_tables.push_back(std::move(table));
    }
    // The indexes follow the tables, each guarded by its own name.
    static const QRegularExpression createIndex(
        R"(IF NOT EXISTS \(SELECT 1 FROM sys\.indexes WHERE name = N'(\w+)' AND object_id = OBJECT_ID\(N'dbo\.(\w+)'\)\)\s+CREATE INDEX \[(\w+)\] ON \[dbo\]\.\[(\w+)\] \(\[(\w+)\]\);\s*GO)");
    // Starts behind the last table, yet match positions still count from the start of the text, so
    // they compare with `consumed` directly.
    auto indexes = createIndex.globalMatch(text, consumed);
    while (indexes.hasNext()) {
        const auto m = indexes.next();
        // No loose GO is excused here as it is among the tables, since each match takes its own
        // closing GO.
        if (!text.mid(consumed, m.capturedStart() - consumed).trimmed().isEmpty())
            throw std::runtime_error("mssql_schema.sql: unexpected text before index " +
                                     m.captured(3).toStdString());
        consumed = m.capturedEnd();
        Index index{m.captured(3).toStdString(), m.captured(4).toStdString(), m.captured(5).toStdString()};
        // A guard testing IX_a before creating IX_b would skip IX_b wherever IX_a exists.
        if (m.captured(1) != m.captured(3) || m.captured(2) != m.captured(4))
            throw std::runtime_error("mssql_schema.sql: the existence test names another index than " +
                                     index.name);
        const Table* table = find(index.table);
        if (!table || !table->find(index.column))
            throw std::runtime_error("mssql_schema.sql: index " + index.name + " on an unknown column");
        m_indexes.push_back(std::move(index));
    }
    // Then the columns added to tables of earlier versions, each guarded by
    // its own name and the same as the table's own column.
    static const QRegularExpression addColumn(
        R"(IF COL_LENGTH\(N'dbo\.(\w+)', N'(\w+)'\) IS NULL\s+ALTER TABLE \[dbo\]\.\[(\w+)\] ADD \[(\w+)\] (BIGINT|FLOAT|NVARCHAR\(MAX\)|DATETIME2\(\d\)) NULL;\s*GO)");
    auto additions = addColumn.globalMatch(text, consumed);
    while (additions.hasNext()) {
        const auto m = additions.next();
        const std::string name = m.captured(3).toStdString() + "." + m.captured(4).toStdString();
        if (!text.mid(consumed, m.capturedStart() - consumed).trimmed().isEmpty())
            throw std::runtime_error("mssql_schema.sql: unexpected text before the addition of " + name);
        consumed = m.capturedEnd();
        if (m.captured(1) != m.captured(3) || m.captured(2) != m.captured(4))
            throw std::runtime_error("mssql_schema.sql: the existence test names another column than " +
                                     name);
        const Table* table = find(m.captured(3).toStdString());
        const Column* column = table ? table->find(m.captured(4).toStdString()) : nullptr;
        // A database upgraded by the addition must end up with the same column as a newly created
        // one. The pattern adds only nullable columns, so a NOT NULL column in the table is a
        // mismatch as well.
        if (!column || column->type != typeNamed(m.captured(5)) || column->notNull)
            throw std::runtime_error("mssql_schema.sql: " + name + " is added unlike its table's own column");
        // Both names come from the CREATE TABLE records, so its spelling wins where the ALTER
        // differs in letter case.
        m_addedColumns.push_back({table->name, column->name});
    }
    // The loops test only the text before a match, so a trailing statement that no pattern takes
    // shows up here. A blank script passes and leaves the lists empty.
    if (!text.mid(consumed).trimmed().isEmpty())
        throw std::runtime_error(
            "mssql_schema.sql: text not understood after the last table, index or added column");
}

const MSSQLSchemaScript::Table* MSSQLSchemaScript::find(const std::string& table) const {
    for (const auto& t : m_tables)
        if (equalsNoCase(t.name, table))
            return &t;
    return nullptr;
}

// STRICT makes SQLite refuse a value it cannot convert to the column's type, which it would
// otherwise store as it is. TSQL_CI and pos_is_datetime are not built into SQLite, so the
// connection must have them registered.
std::string MSSQLSchemaScript::sqliteDdl(const Table& table) {
    // Does no escaping; it relies on the patterns, which take only word characters in names.
    auto quote = [](const std::string& name) { return "\"" + name + "\""; };
    std::string ddl = "CREATE TABLE " + quote(table.name) + " (";
    bool first = true;
    for (const auto& c : table.columns) {
        ddl += first ? "" : ", ";
        first = false;
        ddl += quote(c.name);
        // SQLite allows AUTOINCREMENT only on an INTEGER PRIMARY KEY, so the key's type is written
        // here and the switch is skipped. It also keeps the ids of deleted rows from being used
        // again.
        if (c.name == "id" && table.key == Key::Generated) {
            ddl += " INTEGER PRIMARY KEY AUTOINCREMENT";
            continue;
        }
        if (c.name == table.keyColumn && table.key == Key::Given) {
            // INT (not INTEGER) keeps the key from becoming the row id, which
            // would fill in a missing id instead of refusing it.
            ddl += " INT NOT NULL PRIMARY KEY";
            continue;
        }
        switch (c.type) {
        case Type::BigInt:
            ddl += " INTEGER";
            break;
        case Type::Float:
            ddl += " REAL";
            break;
        case Type::NVarChar:
            ddl += " TEXT COLLATE TSQL_CI";
            break;
        case Type::DateTime2:
            // A column `paid_on` gets the constraint "datetime_paid_on", so a failed check names
            // the column. Null passes the check and is refused only by the NOT NULL added below.
            ddl += " TEXT CONSTRAINT " + quote("datetime_" + c.name) + " CHECK (" + quote(c.name) +
                   " IS NULL OR pos_is_datetime(" + quote(c.name) + "))";
            break;
        }
        if (c.notNull)
            ddl += " NOT NULL";
    }
    return ddl + ") STRICT";
}

std::string MSSQLSchemaScript::sqliteDdl(const Index& index) {
    return "CREATE INDEX \"" + index.name + "\" ON \"" + index.table + "\" (\"" + index.column + "\")";
}
