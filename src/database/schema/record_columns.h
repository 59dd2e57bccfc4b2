#pragma once

#include "database/schema/table_columns.h"
#include "helpers/date_time.h"
#include "helpers/json.h"

#include <functional>
#include <optional>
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

    // The map the columns read: every column that takes a value from the
    // record, under its map key, in column order.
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
        // A map column without a value reads a key that another column fills.
        for (Column& c : columns)
            if (c.description.source == ColumnSource::Map && c.value)
                out.emplace_back(c.description.key.empty() ? c.description.name : c.description.key,
                                 std::move(c.value));
        return out;
    }

    TableColumns m_columns;
    std::vector<std::pair<std::string, std::function<Json(const Record&)>>> m_values;
};

// The usual ways a record's member becomes a column of RecordColumns.
namespace RecordCells {

// Flags as 1/0, date-times as ISO-8601 text, an empty optional as NULL.
inline Json cell(long long v) {
    return v;
}
inline Json cell(double v) {
    return v;
}
inline Json cell(bool v) {
    return v ? 1 : 0;
}
inline Json cell(const std::string& v) {
    return v;
}
inline Json cell(const DateTime& v) {
    return v.toIso8601();
}
template <typename T> Json cell(const std::optional<T>& v) {
    return v ? cell(*v) : Json(nullptr);
}

template <typename R> using Column = typename RecordColumns<R>::Column;

template <typename R, typename T> Column<R> field(const char* name, T R::*member) {
    return {ColumnDescription{name}, [member](const R& r) { return cell(r.*member); }};
}

// Stored as the empty text, not NULL, when the record has none.
template <typename R> Column<R> emptyWhenAbsent(const char* name, std::optional<std::string> R::*member) {
    return {ColumnDescription{name}, [member](const R& r) { return Json((r.*member).value_or("")); }};
}

template <typename R> Column<R> stamped(const char* name) {
    return {ColumnDescription{name, ColumnSource::CurrentTime}, {}};
}

template <typename R> Column<R> neverKept(const char* name) {
    return {ColumnDescription{name, ColumnSource::Null}, {}};
}

} // namespace RecordCells
