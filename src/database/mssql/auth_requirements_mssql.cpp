/*
 * Keeps the rows of auth_requirements over one SQL Server connection. The read goes through
 * MssqlStatements::read and then swaps each sealed client secret for its opened form before the
 * rows become text again. The three changes build a statement with bound arguments and end in
 * write(), which turns the client's reply or an exception into a bool and a console line.
 */
#include "database/mssql/auth_requirements_mssql.h"

#include "helpers/log.h"
#include "helpers/outside_json.h"
#include "helpers/secret_box.h"
#include "model/auth_requirements.h"

// AuthResponseMSSQL uses these texts for its read too, so a change here shows in both stores.
MssqlStatements::ReadTexts AuthRequirementsMSSQL::readTexts() {
    MssqlStatements::ReadTexts texts;
    texts.queryPrefix.clear();
    texts.notConnected = notConnectedText;
    texts.found = "Data fetched successfully";
    texts.none = "No data found";
    texts.errorPrefix = "Error while fetching data: ";
    return texts;
}

QCoro::Task<std::string> AuthRequirementsMSSQL::getAuthData() {
    MssqlStatement statement{"SELECT * FROM auth_requirements", {}};
    const std::string answer =
        co_await MssqlStatements::read(m_connection, std::move(statement), readTexts());
    // The empty text is no JSON, so it is passed on before the parser would turn a plain "no rows"
    // into an error.
    if (answer.empty())
        co_return answer;
    try {
        Json rows = JsonUtil::parseOutside(answer);
        // A row without a client_secret hands null to openedSecret and gains the key with whatever
        // that answers.
        for (Json& row : rows)
            row["client_secret"] = AuthRequirements::openedSecret(row.value("client_secret", Json()));
        co_return rows.dump();
    } catch (const std::exception& e) {
        // One row that throws gives up the whole list: the caller gets the empty text, never a
        // partly opened answer.
        Log::line(std::string("Error while fetching data: ") + e.what());
        co_return std::string();
    }
}

QCoro::Task<bool> AuthRequirementsMSSQL::insertAuthData(std::string networkUrl, std::string clientId,
                                                        std::string clientSecret) {
    // The arguments follow the order of the question marks; the secret is the third in both.
    MssqlStatement statement{
        "INSERT INTO auth_requirements (network_url, client_id, client_secret) VALUES (?, ?, ?)",
        SqlArgs{networkUrl, clientId, SecretBox::seal(clientSecret)}};
    co_return co_await write(std::move(statement), "Data Inserted Successfully",
                             "Error while inserting data: ");
}

QCoro::Task<bool> AuthRequirementsMSSQL::updateAuthData(long long id, std::string networkUrl,
                                                        std::string clientId, std::string clientSecret) {
    // The id is bound last because the WHERE clause holds the last question mark.
    MssqlStatement statement{
        "UPDATE auth_requirements SET network_url = ?, client_id = ?, client_secret = ? WHERE id = ?",
        SqlArgs{networkUrl, clientId, SecretBox::seal(clientSecret), id}};
    co_return co_await write(std::move(statement), "Data Updated Successfully",
                             "Error while updating data: ");
}

QCoro::Task<bool> AuthRequirementsMSSQL::deleteAuthData(long long id) {
    MssqlStatement statement{"DELETE FROM auth_requirements WHERE id = ?", SqlArgs{id}};
    co_return co_await write(std::move(statement), "Data Deleted Successfully",
                             "Error while deleting data: ");
}

QCoro::Task<bool> AuthRequirementsMSSQL::write(MssqlStatement statement, std::string doneLine,
                                               std::string errorPrefix) {
    if (!m_connection.isConnected()) {
        Log::line(notConnectedText);
        co_return false;
    }
    try {
        // The client's answer names a row count, never a value.
        const std::string reply =
            co_await m_connection.statement(std::move(statement.sql), std::move(statement.args));
        // The match is case-sensitive: a reply containing "Success" gives true and logs doneLine,
        // while another reply is logged as it came and gives false.
        const bool done = reply.find("Success") != std::string::npos;
        Log::line(done ? doneLine : reply);
        co_return done;
    } catch (const std::exception& e) {
        Log::line(errorPrefix + e.what());
        co_return false;
    }
}
