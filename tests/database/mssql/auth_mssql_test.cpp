#include "database/mssql/auth_requirements_mssql.h"
#include "database/mssql/auth_response_mssql.h"
#include "database/sqlite/auth_requirements_sqlite.h"
#include "helpers/password_hash.h"
#include "helpers/secret_box.h"
#include "model/auth_response.h"
#include "mssql_test.h"
#include "process_mssql.h"
#include "store_inputs.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

struct Credentials {
    const char* name;
    std::string url;
    std::string clientId;
    std::string secret;
};

// The same inputs go through the local store and the SQL Server store.
const std::vector<Credentials> kCredentials{
    {"plain", "https://office.example", "12", "cs-7f3a9e-clear"},
    {"apostrophes", "https://o'brien.example/shop", "O'Neil", "se'cret'); DELETE FROM auth_requirements; --"},
    {"arabic", "https://متجر.example", "عميل-١٢", "سرّ-العميل'٣"},
};

} // namespace

class AuthMSSQLTest : public MSSQLTargetTest {
protected:
    // Builds a new store object on each call over the fixture's connection, so whatever one call
    // leaves for the next has to be in the database.
    AuthRequirementsMSSQL requirements() { return AuthRequirementsMSSQL(connection()); }
    AuthResponseMSSQL responses() { return AuthResponseMSSQL(connection()); }
    Json credentialRows() { return StoreInputs::rowsOf(runTask(requirements().getAuthData())); }
    Json loginRows() { return StoreInputs::rowsOf(runTask(responses().getAuthResponse())); }

    // No clear value may reach the database: not in a bound value, nor in the
    // stand-in's files.
    void expectNowhereInClear(const std::vector<std::string>& clears) {
        std::string bytes;
        if (standIn())
            for (const char* suffix : {"", "-wal", "-journal"}) {
                // SQLite may hold recent writes in a side file rather than the main one, so all
                // three names are tried. A side file that does not exist fails to open and is
                // skipped.
                QFile f(QString::fromStdString(standIn()->path() + suffix));
                if (f.open(QIODevice::ReadOnly))
                    bytes += f.readAll().toStdString();
            }
        // Each entry must be non-empty: find("") returns 0, not npos, and would fail the check.
        for (const std::string& clear : clears) {
            EXPECT_EQ(bytes.find(clear), std::string::npos) << clear;
            for (const auto& call : recorder().statements()) {
                EXPECT_EQ(call.sql.find(clear), std::string::npos) << call.sql;
                // SQL text is searched for a substring, but a bound value is compared whole, so
                // callers must pass each complete secret and not a shared prefix.
                for (const Json& arg : call.args)
                    EXPECT_NE(arg, clear) << call.sql;
            }
        }
    }
};

TEST_P(AuthMSSQLTest, CredentialsReadBackAsTheLocalStoreGivesThemAndStaySealed) {
    AuthRequirementsSqlite local;
    // Counts along with the ids both stores hand out: 1, 2, 3 for the three inputs. As nothing is
    // deleted here, it is also the expected row count.
    long long expectedId = 0;
    for (const Credentials& c : kCredentials) {
        SCOPED_TRACE(c.name);
        ++expectedId;
        ASSERT_EQ(runTask(local.insertAuthData(c.url, c.clientId, c.secret)), expectedId);
        // Created after the local insert and new in each round, so the exact comparison below sees
        // just one insert and one fetch from the SQL Server store.
        LogCapture log;
        runTask(requirements().insertAuthData(c.url, c.clientId, c.secret));
        const Json rows = credentialRows();
        EXPECT_EQ(log.lines(),
                  (std::vector<std::string>{"Data Inserted Successfully", "Data fetched successfully"}));

        // Has to stop the test on a mismatch, because back() on an empty array is undefined.
        ASSERT_EQ(rows.size(), static_cast<size_t>(expectedId));
        const Json localRow = runTask(local.getAuthData()).back();
        EXPECT_EQ(rows.back(), localRow) << "the same row in both stores";
        EXPECT_EQ(rows.back()["id"], expectedId);
        EXPECT_EQ(rows.back()["client_secret"], c.secret);

        // Reads the column past the store, since getAuthData returns the opened secret and cannot
        // show what is really kept.
        const Rows stored = sql("SELECT client_secret FROM auth_requirements WHERE id = ?", {expectedId});
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_TRUE(SecretBox::isSealed(stored[0]["client_secret"].get<std::string>()));
        EXPECT_FALSE(log.contains(c.secret)) << log.all();
        expectNowhereInClear({c.secret});
    }
    const auto inserts = recorder().statements();
    ASSERT_FALSE(inserts.empty());
    EXPECT_EQ(inserts[0].sql,
              "INSERT INTO auth_requirements (network_url, client_id, client_secret) VALUES (?, ?, ?)");
    // The URL is bound as given; of the three columns, the secret is the one checked for sealing.
    EXPECT_EQ(inserts[0].args[0], kCredentials[0].url);

    // Sealed under another installation's key: the secret reads as empty.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(SecretBox::keyFilePath())));
    // The rows themselves must still come back without an exception; losing the key blanks just
    // this field. This step comes last because the earlier checks need the key.
    for (const Json& row : credentialRows())
        EXPECT_EQ(row["client_secret"], "");
}

TEST_P(AuthMSSQLTest, CredentialUpdateAndDeleteReportOnlyOnTheConsole) {
    runTask(requirements().insertAuthData("https://office.example", "12", "first-secret"));
    const Credentials& changed = kCredentials[1];
    // Starts after the first insert, so that insert's message is not part of the list expected
    // below.
    LogCapture log;
    runTask(requirements().updateAuthData(1, changed.url, changed.clientId, changed.secret));
    Json rows = credentialRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["network_url"], changed.url);
    EXPECT_EQ(rows[0]["client_id"], changed.clientId);
    EXPECT_EQ(rows[0]["client_secret"], changed.secret);

    // An id that does not exist is no error: the console says done and
    // nothing changes (SQL Server writes never test a row count).
    runTask(requirements().updateAuthData(99, "https://other.example", "13", "other-secret"));
    runTask(requirements().deleteAuthData(99));
    // This comparison fetches again, which adds the second "Data fetched successfully" to the log.
    EXPECT_EQ(credentialRows(), rows);

    runTask(requirements().deleteAuthData(1));
    // An empty table answers with an empty string rather than an empty array, so the raw answer is
    // compared here instead of going through credentialRows.
    EXPECT_EQ(runTask(requirements().getAuthData()), "");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Data Updated Successfully", "Data fetched successfully",
                                                     "Data Updated Successfully", "Data Deleted Successfully",
                                                     "Data fetched successfully", "Data Deleted Successfully",
                                                     "No data found"}));
    for (const std::string& clear :
         {std::string("first-secret"), changed.secret, std::string("other-secret")})
        EXPECT_FALSE(log.contains(clear)) << log.all();
    expectNowhereInClear({"first-secret", changed.secret, "other-secret"});
}

TEST_P(AuthMSSQLTest, LoginRowsKeepOnlyHashesOfPasswordAndToken) {
    LogCapture log;
    EXPECT_EQ(runTask(responses().insertAuthResponse("mona's", "pw-clear-1", "tok-clear-1")),
              (Json{{"status", "success"}, {"message", "Data inserted successfully"}}));
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"Inserting Auth Response...", "Data Inserted Successfully"}));
    // The username reads back as given, while password and token come back as hashes that can be
    // checked only by passing the clear text to verify.
    Json rows = loginRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(AuthResponse::fromJson(rows[0]).id, 1);
    EXPECT_EQ(rows[0]["username"], "mona's");
    EXPECT_TRUE(PasswordHash::verify(rows[0]["password"].get<std::string>(), "pw-clear-1"));
    EXPECT_TRUE(PasswordHash::verify(rows[0]["token"].get<std::string>(), "tok-clear-1"));

    // Drops the insert and fetch lines so that the next exact comparison holds the update's two
    // lines alone.
    log.clear();
    EXPECT_EQ(runTask(responses().updateAuthResponse(1, "علي", "pw-clear-'2", "tok-clear-2")),
              (Json{{"status", "success"}, {"message", "Data updated successfully"}}));
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"Updating Auth Response...", "Data Updated Successfully"}));
    rows = loginRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["username"], "علي");
    EXPECT_TRUE(PasswordHash::verify(rows[0]["password"].get<std::string>(), "pw-clear-'2"));
    EXPECT_TRUE(PasswordHash::verify(rows[0]["token"].get<std::string>(), "tok-clear-2"));

    // Where the local store counts no changed row, this store still answers success.
    EXPECT_EQ(runTask(responses().updateAuthResponse(7, "x", "pw-clear-3", "tok-clear-3"))["status"],
              "success");
    // Id 7 matches no row, so row 1 must be identical to the earlier read, hashes included.
    EXPECT_EQ(loginRows(), rows);

    // A prefix is enough here because the log is searched by substring: "pw-clear" covers all
    // three passwords.
    for (const char* clear : {"pw-clear", "tok-clear"})
        EXPECT_FALSE(log.contains(clear)) << log.all();
    expectNowhereInClear(
        {"pw-clear-1", "tok-clear-1", "pw-clear-'2", "tok-clear-2", "pw-clear-3", "tok-clear-3"});
}

// GoogleTest runs a TEST_P body only for instantiated parameters, so the tests above depend on
// this line.
INSTANTIATE_MSSQL_TARGETS(AuthMSSQLTest);

class AuthMSSQLStandInTest : public MSSQLTest {
protected:
    // Runs every operation of both stores once, reads first; the answers of
    // the two login writes.
    static std::pair<Json, Json> everyOperation(MSSQLConnection& connection) {
        AuthRequirementsMSSQL requirements(connection);
        AuthResponseMSSQL responses(connection);
        EXPECT_EQ(runTask(requirements.getAuthData()), "");
        EXPECT_EQ(runTask(responses.getAuthResponse()), "");
        runTask(requirements.insertAuthData("https://office.example", "12", "cs-never-shown"));
        runTask(requirements.updateAuthData(1, "https://office.example", "12", "cs-never-shown"));
        runTask(requirements.deleteAuthData(1));
        // A braced list is evaluated left to right, so the insert runs before the update; the
        // expected log order relies on that.
        return {runTask(responses.insertAuthResponse("mona", "pw-never-shown", "tok-never-shown")),
                runTask(responses.updateAuthResponse(1, "mona", "pw-never-shown", "tok-never-shown"))};
    }
    static void expectNoSecret(const LogCapture& log) {
        for (const char* clear : {"cs-never-shown", "pw-never-shown", "tok-never-shown"})
            EXPECT_FALSE(log.contains(clear)) << clear;
    }
};

TEST_F(AuthMSSQLStandInTest, NotConnectedNothingIsWrittenAndTheAnswersSaySo) {
    // Holds no open connection, unlike the fixture's own, so every operation must be turned away
    // before any SQL is sent.
    MSSQLConnection fresh(nullptr);
    const Json notConnected{{"status", "error"}, {"message", "Not connected to the database."}};
    LogCapture log;
    const auto [inserted, updated] = everyOperation(fresh);
    EXPECT_EQ(inserted, notConnected);
    EXPECT_EQ(updated, notConnected);
    // Seven operations leave five lines: the two login writes report through their answers
    // instead. They also must not log "Inserting Auth Response..." or its update counterpart when
    // there is no connection.
    EXPECT_EQ(log.lines(), std::vector<std::string>(5, "Not connected to the database."));
}

TEST_F(AuthMSSQLStandInTest, RefusedStatementsNeverThrowAndNameNoSecret) {
    // With the tables gone the connection still works but each statement is refused, which reaches
    // the error path behind the connection check.
    standInSqlite(*standIn(), "DROP TABLE auth_requirements; DROP TABLE auth_response;");
    LogCapture log;
    const auto [inserted, updated] = everyOperation(connection());

    const std::string missing = "Invalid object name 'auth_requirements'.";
    // The credential store logs its write errors, whereas a login write logs only that it started
    // and puts the error in its answer. An exception escaping any operation would end the test
    // before this point.
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"Error while fetching data: " + missing,
                                        "Error while fetching data: Invalid object name 'auth_response'.",
                                        "Error while inserting data: " + missing,
                                        "Error while updating data: " + missing,
                                        "Error while deleting data: " + missing, "Inserting Auth Response...",
                                        "Updating Auth Response..."}));
    EXPECT_EQ(inserted,
              (Json{{"status", "error"},
                    {"message", "Error while inserting data: Invalid object name 'auth_response'."}}));
    EXPECT_EQ(updated,
              (Json{{"status", "error"},
                    {"message", "Error while updating data: Invalid object name 'auth_response'."}}));
    expectNoSecret(log);
}
