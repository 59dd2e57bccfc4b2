#pragma once

#include "controller/download_result.h"
#include "database/database.h"
#include "helpers/json.h"
#include "helpers/log.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <string>
#include <vector>

// What the master-data controllers share: turning store answers into
// records, status maps from row ids, and the download loop.
namespace MasterData {

// The text of a SQL Server read decoded as a JSON list: the empty text is
// no rows (the stores' answer for none, no connection and errors); on any
// other failure the console line `errorLine` + the error, and an empty list.
Json parseList(const std::string& text, const char* errorLine = "❌ Error parsing JSON: ");

// One record per row or list element, in order. An element that is not a
// JSON object, or that `read` rejects, throws to the caller.
template <typename Record, typename List>
std::vector<Record> fromRows(const List& rows, Record (*read)(const Json&)) {
    std::vector<Record> out;
    out.reserve(rows.size());
    for (const Json& row : rows) {
        if (!row.is_object())
            throw JsonKindError(std::string("expected an object, got ") + row.type_name());
        out.push_back(read(row));
    }
    return out;
}

// A SQL Server read's text as records (parseList, then fromRows).
template <typename Record>
std::vector<Record> fromText(const std::string& text, Record (*read)(const Json&),
                             const char* errorLine = "❌ Error parsing JSON: ") {
    return fromRows(parseList(text, errorLine), read);
}

// {"status": "success", "message": ...} for a row id other than 0, else the
// error map with the failure text.
Json statusFromRowId(long long rowId, const char* success, const char* failure);

bool isSuccess(const Json& status);

// The writes hand the stores the empty text where a record has no text.
inline void emptyWhenAbsent(std::optional<std::string>& text) {
    if (!text)
        text = std::string();
}

// The download of one kind: console "📡 Fetching <kind> from API...", the
// fetch, every record written in turn (each awaited; `describe`, when set,
// gives a console line before each write), "✅ Successfully stored <n>
// <kind>." with the fetched count. Whatever is thrown ends it with "❌ Error
// fetching online <kind>: " + the error; the records written before stay.
// Never throws.
template <typename Record>
QCoro::Task<DownloadResult> download(std::string kind,
                                     std::function<QCoro::Task<std::vector<Record>>()> fetch,
                                     std::function<QCoro::Task<Json>(Record)> add,
                                     std::function<std::string(const Record&)> describe = {}) {
    DownloadResult result;
    std::optional<std::string> failure;
    try {
        Log::line("📡 Fetching " + kind + " from API...");
        QCoro::Task<std::vector<Record>> fetching = fetch();
        std::vector<Record> records = co_await std::move(fetching);
        result.fetched = static_cast<long long>(records.size());
        for (Record& record : records) {
            if (describe)
                Log::line(describe(record));
            QCoro::Task<Json> writing = add(std::move(record));
            const Json status = co_await std::move(writing);
            if (isSuccess(status))
                ++result.stored;
        }
        Log::line("✅ Successfully stored " + std::to_string(result.fetched) + " " + kind + ".");
    } catch (const std::exception& e) {
        failure = JsonUtil::exceptionText(e);
    }
    if (failure) {
        Log::line("❌ Error fetching online " + kind + ": " + *failure);
        result.error = std::move(failure);
    }
    co_return result;
}

} // namespace MasterData
