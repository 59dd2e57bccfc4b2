#pragma once

#include "helpers/json.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// The columns a store writes into one table, described once for the local and
// the SQL Server store of a kind so the two cannot drift apart. Each column
// says where its value comes from; what each database does with a value
// (base64 names, the texts standing for no value) is marked here too. Tables
// written from a record rather than a map describe the record's members with
// RecordColumns, which fills the map these columns read.
enum class ColumnKind { Integer, Real, Text };

enum class ColumnSource {
    Map,         // the written map's value under `key`; a missing key is NULL
    CurrentTime, // the store's own clock at the write
    LinkId,      // the digits of two ids of the map run together (see LinkId)
    Null,        // always NULL, whatever the input holds (a value never kept)
};

struct ColumnDescription {
    std::string name;
    ColumnSource source = ColumnSource::Map;
    std::string key;                          // Map: the map key (defaults to the name)
    std::pair<std::string, std::string> link; // LinkId: the map keys of the two ids
    // The SQL Server table keeps this text as base64 of its UTF-8 bytes.
    bool base64OnServer = false;
    // The map may hold the text "NULL" or "null" here for no value; the local
    // store keeps the text, the SQL Server store writes NULL.
    bool nullText = false;
    ColumnKind kind = ColumnKind::Text; // filled from the local schema
};

class TableColumns {
public:
    // Checks every column against the local schema and takes its kind from
    // there; throws std::logic_error on a name the schema does not have.
    TableColumns(std::string table, std::vector<ColumnDescription> columns);

    const std::string& table() const { return m_table; }
    const std::vector<ColumnDescription>& columns() const { return m_columns; }
    const ColumnDescription* find(const std::string& name) const;

    // The row to write, column name to value in column order, resolved from
    // the map and the current time (ISO-8601 text). Throws LinkIdError for a
    // link id that cannot be formed.
    Json row(const Json& map, const std::string& now) const;
    // The same with `now` read afresh for every stamped column.
    Json row(const Json& map, const std::function<Json()>& now) const;

private:
    std::string m_table;
    std::vector<ColumnDescription> m_columns;
};
