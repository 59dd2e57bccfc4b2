/*
 * Stores the last login and reads it back as JSON text. Both changes share write(), where the
 * presence of an id decides between insert and update. It checks the connection, hashes password
 * and token on Qt's thread pool, binds the hashes and answers with a status map; the read passes
 * through MssqlStatements::read unchanged.
 */
#include "database/mssql/auth_response_mssql.h"

#include "database/mssql/auth_requirements_mssql.h"
#include "database/mssql/mssql_statements.h"
#include "helpers/log.h"
#include "helpers/password_hash.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrent>

#include <utility>

namespace {

struct WriteTexts {
    const char* startLine;
    const char* doneLine;
    const char* doneMessage;
    const char* errorPrefix;
};
const WriteTexts kInsert{"Inserting Auth Response...", "Data Inserted Successfully",
                         "Data inserted successfully", "Error while inserting data: "};
const WriteTexts kUpdate{"Updating Auth Response...", "Data Updated Successfully",
                         "Data updated successfully", "Error while updating data: "};

} // namespace

QCoro::Task<std::string> AuthResponseMSSQL::getAuthResponse() {
    MssqlStatement statement{"SELECT * FROM auth_response", {}};
    return MssqlStatements::read(m_connection, std::move(statement), AuthRequirementsMSSQL::readTexts());
}

QCoro::Task<Json> AuthResponseMSSQL::insertAuthResponse(std::string username, std::string password,
                                                        std::string token) {
    // std::nullopt marks the insert: write() then picks kInsert and binds no id.
    return write("INSERT INTO auth_response (username, password, token) VALUES (?, ?, ?)", std::nullopt,
                 std::move(username), std::move(password), std::move(token));
}

QCoro::Task<Json> AuthResponseMSSQL::updateAuthResponse(long long id, std::string username,
                                                        std::string password, std::string token) {
    return write("UPDATE auth_response SET username = ?, password = ?, token = ? WHERE id = ?", id,
                 std::move(username), std::move(password), std::move(token));
}

QCoro::Task<Json> AuthResponseMSSQL::write(std::string sql, std::optional<long long> id, std::string username,
                                           std::string password, std::string token) {
    // The reference stays valid across the awaits below because both text sets are constants that
    // live as long as the program.
    const WriteTexts& texts = id ? kUpdate : kInsert;
    // Checked before the hashing, so without a connection no time goes into two deliberately slow
    // hashes.
    if (!m_connection.isConnected())
        co_return MssqlStatements::status("error", AuthRequirementsMSSQL::notConnectedText);
    try {
        Log::line(texts.startLine);
        // The lambda takes both plain texts over, so the pool thread works on its own values and
        // not on this coroutine's parameters, which are moved from after this point.
        auto protect = [password = std::move(password), token = std::move(token)]() {
            return std::pair{PasswordHash::protect(password), PasswordHash::protect(token)};
        };
        auto hashing = QtConcurrent::run(protect);
        const auto [passwordHash, tokenHash] = co_await hashing;
        SqlArgs args{username, passwordHash, tokenHash};
        // The insert has three question marks and binds three values; the update has a fourth, for
        // WHERE id = ?, so the id must come last.
        if (id)
            args.emplace_back(*id);
        co_await m_connection.statement(std::move(sql), std::move(args));
        Log::line(texts.doneLine);
        co_return MssqlStatements::status("success", texts.doneMessage);
    } catch (const std::exception& e) {
        // A failure of the hashing ends here as well as one of the statement, both with the same
        // prefix.
        co_return MssqlStatements::status("error", texts.errorPrefix + std::string(e.what()));
    }
}
