#pragma once

#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <vector>

// How one master-data list is fetched: its path, its console line and texts,
// and where its answer holds the list. The eleven reference-data clients
// differ only in these and in how they build their records.
struct ReferenceFetchKind {
    enum class List {
        Checked,   // `member` must be an array; otherwise a warning and no records
        Unchecked, // `member` is taken as an array; anything else is an error
        Waiters,   // "data"."waiters" must be an array; a "data" that is no object is an error
        Derived,   // the client reads the whole answer itself
    };

    const char* path;
    const char* requestLine; // followed by the address; nullptr: no line
    const char* innerPrefix; // followed by the refused status code
    const char* outerPrefix; // followed by the description of any failure
    List list;
    const char* member;  // the answer's member that holds the list
    const char* warning; // the console line when a Checked or Waiters list is missing
};

namespace ReferenceFetch {

extern const ReferenceFetchKind brands;
extern const ReferenceFetchKind businessLocations;
extern const ReferenceFetchKind expenseCategories;
extern const ReferenceFetchKind locationPriceGroups;
extern const ReferenceFetchKind paymentMethods;
extern const ReferenceFetchKind tables;
extern const ReferenceFetchKind taxonomies;
extern const ReferenceFetchKind typesOfService;
extern const ReferenceFetchKind units;
extern const ReferenceFetchKind waiters;
extern const ReferenceFetchKind warranties;

// One GET of the kind's path. `each` gets every element of the list, in
// order, each checked to be a JSON object (Derived kinds: `each` gets the
// decoded answer once). Whatever `each` throws fails the fetch like a
// refused status does.
QCoro::Task<void> run(const ReferenceFetchKind& kind, std::function<void(const Json&)> each);

// The object, or a JsonKindError naming what it is instead.
const Json& requireObject(const Json& value);

// The "data" array of a derived answer; "Invalid API response: Missing
// 'data' key" when it is absent or null.
const Json& requireDataList(const Json& answer);

} // namespace ReferenceFetch

namespace ReferenceFetch {

// The kind's list read element by element through Record::fromJson.
template <typename Record> QCoro::Task<std::vector<Record>> records(const ReferenceFetchKind& kind) {
    std::vector<Record> out;
    std::function<void(const Json&)> each = [&out](const Json& element) {
        out.push_back(Record::fromJson(element));
    };
    co_await run(kind, std::move(each));
    co_return out;
}

} // namespace ReferenceFetch
