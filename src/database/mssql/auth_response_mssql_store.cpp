/*
 * Fits AuthResponseMSSQL to the LoginStore interface. The read awaits the JSON text and turns it
 * into rows with rowsOf(), while the writes hand back the inner store's task as it is.
 */
#include "database/mssql/auth_response_mssql_store.h"

#include "helpers/outside_json.h"

Rows AuthResponseMSSQLStore::rowsOf(const std::string& answer) {
    // Text that cannot be parsed matches neither test below and ends as no rows. {"id":1} gives
    // one row, [{"id":1},{"id":2}] gives two.
    const Json decoded = JsonUtil::parseOutsideOrDiscard(answer);
    if (decoded.is_object())
        return Rows{decoded};
    if (decoded.is_array())
        return Rows(decoded.begin(), decoded.end());
    return {};
}

QCoro::Task<Rows> AuthResponseMSSQLStore::getAuthResponse() {
    const std::string answer = co_await m_store.getAuthResponse();
    co_return rowsOf(answer);
}

QCoro::Task<Json> AuthResponseMSSQLStore::insertAuthResponse(std::string username, std::string password,
                                                             std::string token) {
    return m_store.insertAuthResponse(std::move(username), std::move(password), std::move(token));
}

QCoro::Task<Json> AuthResponseMSSQLStore::updateAuthResponse(long long id, std::string username,
                                                             std::string password, std::string token) {
    return m_store.updateAuthResponse(id, std::move(username), std::move(password), std::move(token));
}
