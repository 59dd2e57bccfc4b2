/*
 * Describes each master-data fetch as a constant and carries it out with one shared coroutine.
 * `run` copies the kind's path and texts into a request and hands it to BackOfficeCall with a
 * reader callback. That reader decodes the answer, lets `listIn` find the list by the kind's rule,
 * and passes the elements to the caller's `each`; a Derived kind skips the search and passes the
 * whole answer. The kinds are constants and `run` keeps its working data in its own frame, so
 * fetches share no changing state.
 */
#include "api/reference_fetch.h"

#include "api/back_office_call.h"
#include "helpers/log.h"
#include "model/read_rules.h"

#include <stdexcept>

namespace ReferenceFetch {

using List = ReferenceFetchKind::List;

// A macro rather than a constant, because only adjacent string literals are joined at compile
// time, and the warning field needs one finished `const char*`.
#define WARN "\u26A0\uFE0F"

// The initializers are positional and must follow the field order of ReferenceFetchKind. Five of
// the seven are plain strings, so two swapped texts would still compile.
const ReferenceFetchKind brands{"/connector/api/brand",
                                "📡 Fetching brands from API: ",
                                "Failed to fetch brands: ",
                                "Error fetching brands: ",
                                List::Checked,
                                "data",
                                WARN " API response does not contain a valid 'data' list."};
// No warning text is needed: an Unchecked list that is missing or of the wrong kind throws in
// `listIn` and never reaches the warning line.
const ReferenceFetchKind businessLocations{"/connector/api/business-location",
                                           nullptr,
                                           "Failed to fetch data: ",
                                           "Error fetching business locations: ",
                                           List::Unchecked,
                                           "data",
                                           nullptr};
// Here the list sits under "expense_categories" instead of "data", so `member` differs and the
// warning names the same key.
const ReferenceFetchKind expenseCategories{
    "/connector/api/expense-categories",
    "📡 Fetching expense categories from API: ",
    "Failed to fetch expense categories: ",
    "Error fetching expense categories: ",
    List::Checked,
    "expense_categories",
    WARN " Warning: API response does not contain a valid 'expense_categories' list."};
// Asks the same path as `typesOfService`, but as a Derived kind its callback gets the whole answer
// once. `run` then reads neither `member` nor `warning`.
const ReferenceFetchKind locationPriceGroups{"/connector/api/types-of-service",
                                             nullptr,
                                             "Failed to fetch location price groups: ",
                                             "Error fetching location price groups: ",
                                             List::Derived,
                                             "data",
                                             nullptr};
// Shares its path with `businessLocations`; only the texts and the Derived handling differ.
const ReferenceFetchKind paymentMethods{"/connector/api/business-location",
                                        nullptr,
                                        "Failed to fetch payment methods: ",
                                        "Error fetching payment methods: ",
                                        List::Derived,
                                        "data",
                                        nullptr};
const ReferenceFetchKind tables{"/connector/api/table",
                                "📡 Fetching tables from API: ",
                                "Failed to fetch tables: ",
                                "Error fetching tables: ",
                                List::Checked,
                                "data",
                                WARN " API response does not contain a valid 'data' list."};
const ReferenceFetchKind taxonomies{"/connector/api/taxonomy",
                                    "📡 Fetching taxonomies from API: ",
                                    "Failed to fetch taxonomies: ",
                                    "Error fetching taxonomies: ",
                                    List::Checked,
                                    "data",
                                    WARN " API response does not contain a valid 'data' list."};
const ReferenceFetchKind typesOfService{"/connector/api/types-of-service",
                                        nullptr,
                                        "Failed to fetch data: ",
                                        "Error fetching types of service: ",
                                        List::Unchecked,
                                        "data",
                                        nullptr};
const ReferenceFetchKind units{"/connector/api/unit",
                               "📡 Fetching units from API: ",
                               "Failed to fetch units: ",
                               "Error fetching units: ",
                               List::Checked,
                               "data",
                               WARN " API response does not contain a valid 'data' list."};
// `member` names the outer object only. The inner key "waiters" is fixed in `listIn`.
const ReferenceFetchKind waiters{"/connector/api/waiter",
                                 "📡 Fetching waiters from API: ",
                                 "Failed to fetch waiters: ",
                                 "Error fetching waiters: ",
                                 List::Waiters,
                                 "data",
                                 WARN " API response does not contain a valid 'waiters' list."};
const ReferenceFetchKind warranties{"/connector/api/warranties",
                                    "📡 Fetching warranties from API: ",
                                    "Failed to fetch warranties: ",
                                    "Error fetching warranties: ",
                                    List::Checked,
                                    "data",
                                    WARN " API response does not contain a valid 'data' list."};

#undef WARN

namespace {

// The list the answer holds, or nullptr (after the warning) when a list that
// may be missing is.
const Json* listIn(const Json& answer, const ReferenceFetchKind& kind) {
    // A case either returns the list, throws, or breaks to the shared warning below. Only kinds
    // with a warning text may break, since that text is null for the Unchecked and Derived ones.
    // The returned pointer points into `answer`, which must outlive its use.
    switch (kind.list) {
    case List::Checked: {
        const auto it = answer.find(kind.member);
        // An empty array is a valid list and gives no warning; a missing member, a null or an
        // object does.
        if (it != answer.end() && it->is_array())
            return &*it;
        break;
    }
    case List::Unchecked: {
        const auto it = answer.find(kind.member);
        if (it == answer.end())
            throw JsonKindError(std::string("key '") + kind.member + "' is missing");
        // A null member ends here too, with "key 'data' is null, not a list".
        if (!it->is_array())
            throw JsonKindError(std::string("key '") + kind.member + "' is " + it->type_name() +
                                ", not a list");
        return &*it;
    }
    case List::Waiters: {
        const auto data = answer.find(kind.member);
        // Absent and null differ here: {} breaks to the warning, while {"data": null} throws
        // "cannot look up 'waiters' in null".
        if (data == answer.end())
            break;
        if (!data->is_object())
            throw JsonKindError(std::string("cannot look up 'waiters' in ") + data->type_name());
        const auto it = data->find("waiters");
        if (it != data->end() && it->is_array())
            return &*it;
        break;
    }
    // `run` handles Derived kinds before calling `listIn`, so this case just completes the switch.
    case List::Derived:
        return nullptr;
    }
    Log::line(kind.warning);
    return nullptr;
}

} // namespace

// Returns the reference it was given, so the check can wrap an argument without copying the
// element.
const Json& requireObject(const Json& value) {
    if (!value.is_object())
        throw JsonKindError(std::string("a list element is ") + value.type_name() + ", not an object");
    return value;
}

// Tells two failures apart: no usable "data" gives the fixed text, while {"data": {}} gives "key
// 'data' is object, not a list". The result refers into `answer` and is valid only as long as that
// is.
const Json& requireDataList(const Json& answer) {
    const Json* data = ReadRules::presentIfObject(answer, "data");
    if (!data)
        throw std::runtime_error("Invalid API response: Missing 'data' key");
    if (!data->is_array())
        throw JsonKindError(std::string("key 'data' is ") + data->type_name() + ", not a list");
    return *data;
}

// `kind` is held by reference across the wait and must outlive the task, as the constants above
// do. `each` is taken by value, so it lives in the coroutine frame, where the reader's reference
// to it stays valid until the call has ended.
QCoro::Task<void> run(const ReferenceFetchKind& kind, std::function<void(const Json&)> each) {
    BackOfficeRequest request;
    request.path = kind.path;
    request.innerPrefix = kind.innerPrefix;
    request.outerPrefix = kind.outerPrefix;
    // Kinds with a null line leave the request's own default in place.
    if (kind.requestLine)
        request.requestLine = kind.requestLine;
    std::function<void(const HttpResponse&)> read = [&kind, &each](const HttpResponse& response) {
        const Json answer = BackOfficeCall::decodeObject(response);
        if (kind.list == List::Derived) {
            each(answer);
            return;
        }
        // Without a list `each` is never called, and the fetch still succeeds. Elements are
        // checked one at a time: for [{}, 5] the first reaches `each` before the second throws, so
        // a caller must drop what it gathered when the fetch fails.
        if (const Json* list = listIn(answer, kind))
            for (const Json& element : *list)
                each(requireObject(element));
    };
    co_await BackOfficeCall::run(std::move(request), std::move(read));
}

} // namespace ReferenceFetch
