/*
 * Lists, creates, updates and deletes expenses on the back office. Listing, updating and deleting
 * build their request with the local request helper and run it through BackOfficeCall::run.
 * Creating goes another way: it gets the session itself, sends through NetworkUtils, and checks
 * the status and wraps errors here. Creating and updating share expenseFrom to read the answer.
 */
#include "api/expense_service.h"

#include "api/back_office_call.h"
#include "api/network_utils.h"
#include "helpers/log.h"

namespace {

constexpr const char* kPath = "/connector/api/expense";

// The answer's "data" object as an expense.
ExpenseModel expenseFrom(const HttpResponse& response) {
    const Json answer = BackOfficeCall::decodeObject(response);
    const auto data = answer.find("data");
    if (data == answer.end() || !data->is_object())
        throw JsonKindError("the answer has no 'data' object");
    return ExpenseModel::fromJson(*data);
}

// The texts doing and failed are two forms of one action: "updating expense" gives the outer
// prefix "Error updating expense: ", and "update expense" gives the inner "Failed to update
// expense: ". Body and accepted statuses stay at their defaults unless the caller sets them
// afterwards.
BackOfficeRequest request(HttpClient::Method method, std::string path, const char* doing, const char* failed,
                          const char* line) {
    BackOfficeRequest r;
    r.method = method;
    r.path = std::move(path);
    r.innerPrefix = std::string("Failed to ") + failed + ": ";
    r.outerPrefix = std::string("Error ") + doing + ": ";
    r.requestLine = line;
    return r;
}

} // namespace

QCoro::Task<std::vector<ExpenseModel>> ExpenseService::fetchExpenses() {
    std::vector<ExpenseModel> expenses;
    std::function<void(const HttpResponse&)> read = [&expenses](const HttpResponse& response) {
        Log::line("The Expense is " + response.body);
        const Json answer = BackOfficeCall::decodeObject(response);
        const auto data = answer.find("data");
        // A missing list is logged and yields an empty result, unlike a non-object element below,
        // which throws.
        if (data == answer.end() || !data->is_array()) {
            Log::line("⚠️ API response does not contain a valid 'data' list.");
            return;
        }
        for (const Json& element : *data) {
            if (!element.is_object())
                throw JsonKindError(std::string("an expense is ") + element.type_name() + ", not an object");
            expenses.push_back(ExpenseModel::fromJson(element));
        }
    };
    BackOfficeRequest r = request(HttpClient::Method::Get, kPath, "fetching expenses", "fetch expenses",
                                  "📡 Fetching expenses from API: ");
    co_await BackOfficeCall::run(std::move(r), std::move(read));
    co_return expenses;
}

QCoro::Task<ExpenseModel> ExpenseService::createExpense(Json body) {
    // Awaited outside the try, so an exception from here reaches the caller without the "Error
    // creating expense: " prefix.
    const ApiSession session = co_await NetworkUtils::apiSession();
    std::optional<std::string> failure;
    try {
        Log::line("📡 Creating expense via API: " + session.baseUrl + kPath);
        const HttpResponse response =
            co_await NetworkUtils::sendJson(HttpClient::Method::Post, session, kPath, std::move(body));
        Log::line("📡 Response status: " + std::to_string(response.status));
        Log::line("📦 Response body: " + response.body);
        // A status of 422 throws here and is caught below, so it gets the same outer prefix as a
        // failed send or an answer without "data".
        if (response.status != 200 && response.status != 201)
            throw std::runtime_error("Failed to create expense: " + std::to_string(response.status));
        Log::line("the body is " + response.body + " ");
        co_return expenseFrom(response);
    } catch (const std::exception& e) {
        failure = "Error creating expense: " + NetworkUtils::describe(e);
    }
    throw std::runtime_error(*failure);
}

QCoro::Task<ExpenseModel> ExpenseService::updateExpense(long long id, Json body) {
    // An id of 12 gives the path "/connector/api/expense/12".
    BackOfficeRequest r = request(HttpClient::Method::Put, std::string(kPath) + "/" + std::to_string(id),
                                  "updating expense", "update expense", "📡 Updating expense via API: ");
    r.body = std::move(body);
    std::optional<ExpenseModel> updated;
    std::function<void(const HttpResponse&)> read = [&updated](const HttpResponse& response) {
        updated = expenseFrom(response);
    };
    co_await BackOfficeCall::run(std::move(r), std::move(read));
    // Holds a value only because read ran during the await; a failed call has already left by
    // exception.
    co_return *updated;
}

QCoro::Task<void> ExpenseService::deleteExpense(long long id) {
    BackOfficeRequest r = request(HttpClient::Method::Delete, std::string(kPath) + "/" + std::to_string(id),
                                  "deleting expense", "delete expense", "📡 Deleting expense via API: ");
    // The callback ignores the answer, so nothing in its body is judged here.
    std::function<void(const HttpResponse&)> read = [](const HttpResponse&) {};
    co_await BackOfficeCall::run(std::move(r), std::move(read));
}
