/*
 * Ties a list of column descriptions to the local schema at construction, then turns a map into a
 * row as often as asked. The constructor fills in each column's kind and default key, and row()
 * relies on those keys being set.
 */
#include "database/schema/table_columns.h"

#include "database/create_query.h"
#include "database/schema/link_id.h"

#include <stdexcept>

TableColumns::TableColumns(std::string table, std::vector<ColumnDescription> columns)
    : m_table(std::move(table)), m_columns(std::move(columns)) {
    const TableSchema* schema = CreateQuery::find(m_table);
    if (!schema)
        throw std::logic_error("no table " + m_table + " in the local schema");
    for (ColumnDescription& column : m_columns) {
        const ColumnSchema* found = nullptr;
        for (const ColumnSchema& c : schema->columns)
            if (c.name == column.name)
                found = &c;
        if (!found)
            throw std::logic_error("no column " + column.name + " in table " + m_table);
        const std::string& decl = found->declaration;
        // Only the start of the declaration counts, in capitals: "INTEGER PRIMARY KEY" is Integer,
        // and whatever begins with neither word is Text.
        column.kind = decl.rfind("INTEGER", 0) == 0 ? ColumnKind::Integer
                      : decl.rfind("REAL", 0) == 0  ? ColumnKind::Real
                                                    : ColumnKind::Text;
        if (column.source == ColumnSource::Map && column.key.empty())
            column.key = column.name;
    }
}

const ColumnDescription* TableColumns::find(const std::string& name) const {
    for (const ColumnDescription& c : m_columns)
        if (c.name == name)
            return &c;
    return nullptr;
}

Json TableColumns::row(const Json& map, const std::string& now) const {
    // Capturing by reference is enough, as the function is used only during this call; every
    // stamped column gets the same text.
    return row(map, std::function<Json()>([&now] { return Json(now); }));
}

Json TableColumns::row(const Json& map, const std::function<Json()>& now) const {
    Json row = Json::object();
    for (const ColumnDescription& c : m_columns) {
        switch (c.source) {
        case ColumnSource::Map: {
            // A map that is not an object is treated as having no keys, so its columns become NULL
            // instead of throwing.
            const auto it = map.is_object() ? map.find(c.key) : map.end();
            row[c.name] = it != map.end() ? *it : Json();
            break;
        }
        case ColumnSource::CurrentTime:
            row[c.name] = now();
            break;
        case ColumnSource::Null:
            row[c.name] = nullptr;
            break;
        case ColumnSource::LinkId: {
            // A missing key yields null here and is left for LinkId::join to judge. With 12 and 3
            // present, the column gets 123.
            const auto value = [&map](const std::string& key) {
                return map.is_object() ? map.value(key, Json()) : Json();
            };
            row[c.name] = LinkId::join(value(c.link.first), value(c.link.second));
            break;
        }
        }
    }
    return row;
}
