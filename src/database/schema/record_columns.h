#pragma once

#include "database/schema/table_columns.h"
#include "helpers/json.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// The columns of a table that a store writes from a record: the table's
// TableColumns, and for each column read from the record the member it
// comes from. The record's values go into a map under their column names,
// which both store families then resolve through the same TableColumns.
template <typename Record> class RecordColumns {
public:
    struct Column {
        ColumnDescription description;
        // ColumnSource::Map columns: the value written for the record.
        std::function<Json(const Record&)> value;
    };

    RecordColumns(std::string table, std::vector<Column> columns)
        : m_columns(std::move(table), descriptions(columns)), m_values(values(std::move(columns))) {}

    const TableColumns& columns() const { return m_columns; }
    const std::string& table() const { return m_columns.table(); }

    // The map the columns read: every record-sourced column under its name.
    Json valuesOf(const Record& record) const {
        Json map = Json::object();
        for (const auto& [name, value] : m_values)
            map[name] = value(record);
        return map;
    }

    // The row to write; `now` is read for every stamped column.
    Json row(const Record& record, const std::function<Json()>& now) const {
        return m_columns.row(valuesOf(record), now);
    }

private:
    static std::vector<ColumnDescription> descriptions(const std::vector<Column>& columns) {
        std::vector<ColumnDescription> out;
        for (const Column& c : columns)
            out.push_back(c.description);
        return out;
    }
    static std::vector<std::pair<std::string, std::function<Json(const Record&)>>>
    values(std::vector<Column> columns) {
        std::vector<std::pair<std::string, std::function<Json(const Record&)>>> out;
        for (Column& c : columns)
            if (c.description.source == ColumnSource::Map)
                out.emplace_back(c.description.name, std::move(c.value));
        return out;
    }

    TableColumns m_columns;
    std::vector<std::pair<std::string, std::function<Json(const Record&)>>> m_values;
};
