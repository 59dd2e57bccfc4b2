/*
 * Logs a cashier in and keeps that login in the chosen store. Authentication gets a reply from the
 * service, takes the token from it and hands it to saveAuthResponse, which first reads the stored
 * login to choose between overwriting and inserting. Logins read from the store and from a SQL
 * Server answer pass through the same newest-row rule, so both agree on which row counts.
 */
#include "controller/auth_response_controller.h"

#include "api/auth_service.h"
#include "api/network_utils.h"
#include "database/stores.h"
#include "helpers/log.h"
#include "helpers/outside_json.h"
#include "model/read_rules.h"

namespace {

// The newest row: the highest integer id. A row without one cannot be read
// back (it could never be overwritten), so it does not count.
const Json* newestRow(const Rows& rows) {
    // Compares ids instead of relying on row order: ids 3, 7 and the text "9" give the row with 7.
    // The pointer refers into rows, so it lives no longer than they do; null means no row
    // qualified.
    const Json* newest = nullptr;
    for (const auto& row : rows) {
        const auto it = row.find("id");
        if (it == row.end() || !it->is_number_integer())
            continue;
        if (!newest || it->get<long long>() > (*newest)["id"].get<long long>())
            newest = &row;
    }
    return newest;
}

std::optional<AuthResponse> newestOf(const Rows& rows) {
    const Json* row = newestRow(rows);
    if (!row)
        return std::nullopt;
    AuthResponse stored = AuthResponse::fromJson(*row);
    // saveAuthResponse dereferences this id to address its update, so a login without one must not
    // get out. Older rows are not tried instead.
    if (!stored.id)
        return std::nullopt;
    return stored;
}

} // namespace

LoginStore& AuthResponseController::store() {
    return Stores::chosen<LoginStore>(m_sqlite, m_mssql);
}

std::optional<AuthResponse> AuthResponseController::newestLogin(const std::string& sqlServerAnswer) {
    return newestOf(AuthResponseMSSQLStore::rowsOf(sqlServerAnswer));
}

QCoro::Task<std::optional<AuthResponse>> AuthResponseController::getAuthResponse() {
    co_return newestOf(co_await store().getAuthResponse());
}

QCoro::Task<Json> AuthResponseController::saveAuthResponse(std::string username, std::string password,
                                                           std::string token) {
    // One reference serves the read and the write: choosing again after the wait could apply a row
    // id from one store to the other.
    LoginStore& chosen = store();
    const std::optional<AuthResponse> existing = newestOf(co_await chosen.getAuthResponse());
    if (!existing)
        co_return co_await chosen.insertAuthResponse(std::move(username), std::move(password),
                                                     std::move(token));
    co_return co_await chosen.updateAuthResponse(*existing->id, std::move(username), std::move(password),
                                                 std::move(token));
}

QCoro::Task<std::optional<Json>> AuthResponseController::Authentication(std::string username,
                                                                        std::string password) {
    Log::line("Starting authentication process...");
    Log::line("Attempting authentication for user: " + username);
    try {
        const Json reply = co_await m_service.authenticate(username, password);
        Log::line("Authentication response received.");
        Log::line("Saving authentication response...");
        const std::string token = ReadRules::requireString(reply, "access_token");
        Json result = co_await saveAuthResponse(username, password, token);
        Log::line("Authentication save result: " + result.dump());
        // A result without a status reads as the empty text and so counts as a failed save.
        if (result.value("status", std::string()) != "success") {
            Log::line("Failed to save authentication response.");
            Log::line("Authentication failed.");
            co_return std::nullopt;
        }
        Log::line("Authentication successful, token saved!");
        result["token"] = token;
        // A detail missing from the reply becomes null, so these three keys are present in each
        // result returned.
        result["role"] = reply.value("role", Json());
        result["firstName"] = reply.value("first_name", Json());
        result["userId"] = reply.value("user_id", Json());
        co_return result;
    } catch (const AuthFailure& e) {
        Log::line("Authentication error occurred: " + NetworkUtils::describe(e));
        Log::line(e.causeLine());
        co_return std::nullopt;
    } catch (const std::exception& e) {
        Log::line("Authentication error occurred: " + NetworkUtils::describe(e));
        co_return std::nullopt;
    }
}
