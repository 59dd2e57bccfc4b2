#pragma once

#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <optional>

// What the controller of a reference-data kind needs from the chosen store:
// the stored rows and the insert of one record. The local and the SQL Server
// stores answer alike here; how their own answers differ (rows or JSON text,
// a row id or a status map) is settled in their implementations.
template <typename Record> class ReferenceStore {
public:
    virtual ~ReferenceStore() = default;

    // The stored rows as a JSON list of objects, in the store's order: all,
    // or those the filter selects (the kind decides which columns it tests).
    // Store errors give no rows, except the local reads that let a database
    // error through.
    virtual QCoro::Task<Json> rows(std::optional<long long> filter) = 0;

    // A status map. The local stores whose insert yields a row id throw when
    // it fails.
    virtual QCoro::Task<Json> insert(Record record) = 0;
};

// The texts with which a kind's stores speak for its controller.
struct ReferenceStoreTexts {
    // A SQL Server answer that does not decode as a list: this + the error.
    const char* parseErrorLine = "❌ Error parsing JSON: ";
    // The local rows are shown on the console after this; nullptr: not shown.
    const char* localRowsLine = nullptr;
    // Local inserts that yield a row id: the status map's messages for a row
    // id other than 0 and for 0.
    const char* inserted = nullptr;
    const char* notInserted = nullptr;
};
