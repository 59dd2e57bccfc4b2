/*
 * Checks that the stores for connection settings and logins leave no clear secret on disk, in the
 * log or in an error text. Values are written and read through the stores, then compared with what
 * raw() reads from the table and databaseBytes() reads from the files. The client secret is sealed
 * and can be opened again with the key file, while passwords and tokens are hashed and can only be
 * verified.
 */
#include "database/sqlite/auth_requirements_sqlite.h"
#include "database/sqlite/auth_response_sqlite.h"

#include "helpers/app_paths.h"
#include "helpers/password_hash.h"
#include "helpers/secret_box.h"
#include "model/auth_requirements.h"
#include "model/auth_response.h"
#include "pos_test.h"

#include <QDir>
#include <QFile>

namespace {
class AuthSqliteTest : public PosTest {
protected:
    // Every byte of the database files (main file and write-ahead log).
    std::string databaseBytes() const {
        std::string out;
        // The trailing star also matches the write-ahead log, where a committed row can stay until
        // a checkpoint moves it to the main file. Searching the main file alone could miss a clear
        // text.
        for (const QString& name :
             QDir(QString::fromStdString(supportDir())).entryList({"quorbel_pos.db*"}, QDir::Files)) {
            QFile f(QString::fromStdString(supportDir()) + "/" + name);
            if (f.open(QIODevice::ReadOnly))
                out += f.readAll().toStdString();
        }
        return out;
    }
    // Reads past the stores, so a sealed value is seen as it is stored. The table name is a
    // parameter of the coroutine and is copied into its frame; a capture would live only as long
    // as the lambda object.
    Rows raw(const std::string& table) {
        return runTask([](std::string table) -> QCoro::Task<Rows> {
            Database* db = co_await DatabaseHelper::instance().database();
            co_return co_await db->query(table);
        }(table));
    }

    AuthRequirementsSqlite m_requirements;
    AuthResponseSqlite m_responses;
};

TEST_F(AuthSqliteTest, ClientSecretIsSealedInTheFileAndClearOnlyInMemory) {
    const std::string secret = "cs-7f3a9e-clear";
    LogCapture log;
    EXPECT_TRUE(runTask(m_requirements.getAuthData()).empty());
    const long long id = runTask(m_requirements.insertAuthData("https://office.example", "12", secret));
    EXPECT_TRUE(log.contains("https://office.example"));
    EXPECT_TRUE(log.contains("Insert result: " + std::to_string(id)));

    const Rows rows = runTask(m_requirements.getAuthData());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["client_secret"], secret);
    EXPECT_EQ(rows[0]["network_url"], "https://office.example");
    EXPECT_EQ(AuthRequirements::fromMap(rows[0]).clientSecret, secret);
    EXPECT_TRUE(SecretBox::isSealed(raw("auth_requirements")[0]["client_secret"].get<std::string>()));

    const std::string changed = "cs-second-clear";
    const Json values{{"client_secret", changed}, {"client_id", "13"}};
    // Updates and deletes answer with the number of rows they touched: 1 for this id, 0 for id +
    // 5, which no row has.
    EXPECT_EQ(runTask(m_requirements.updateAuthData(id, values)), 1);
    EXPECT_EQ(runTask(m_requirements.getAuthData())[0]["client_secret"], changed);
    EXPECT_EQ(runTask(m_requirements.getAuthData())[0]["client_id"], "13");
    EXPECT_EQ(runTask(m_requirements.updateAuthData(id + 5, values)), 0);
    EXPECT_EQ(runTask(m_requirements.deleteAuthData(id + 5)), 0);

    // Read after the insert and the update, so both ways of writing a secret are covered.
    const std::string bytes = databaseBytes();
    // On an empty string the two searches below would pass without proving anything.
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find(secret), std::string::npos);
    EXPECT_EQ(bytes.find(changed), std::string::npos);
    EXPECT_FALSE(log.contains(secret) || log.contains(changed)) << log.all();

    // Sealed under another installation's key: not readable, so empty.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(SecretBox::keyFilePath())));
    // The row is still returned, with an empty secret in place of an error. This step has to come
    // after the checks that open the secret, since the key is gone; deleting the row needs no key.
    EXPECT_EQ(runTask(m_requirements.getAuthData())[0]["client_secret"], "");
    EXPECT_EQ(runTask(m_requirements.deleteAuthData(id)), 1);
}

TEST_F(AuthSqliteTest, AFailedInsertNamesNoSecret) {
    // With the table dropped the insert is sure to fail while it holds the secret, which is when
    // an error text could carry it.
    runTask([]() -> QCoro::Task<void> {
        Database* db = co_await DatabaseHelper::instance().database();
        co_await db->execute("DROP TABLE auth_requirements");
    }());
    LogCapture log;
    try {
        runTask(m_requirements.insertAuthData("https://office.example", "12", "cs-never-shown"));
        // FAIL() leaves the test, so the log is checked only after a real exception was caught.
        FAIL() << "the insert must throw";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).find("cs-never-shown"), std::string::npos);
    }
    EXPECT_TRUE(log.contains("Error inserting data: "));
    EXPECT_FALSE(log.contains("cs-never-shown"));
    // A failed read throws as well; it is not reported as missing settings.
    EXPECT_ANY_THROW(runTask(m_requirements.getAuthData()));
}

TEST_F(AuthSqliteTest, LoginPasswordAndTokenAreKeptOnlyAsHashes) {
    const Json login{{"username", "mona"}, {"password", "pw-clear-1"}, {"token", "tok-clear-1"}};
    LogCapture log;
    const long long id = runTask(m_responses.insertAuthResponse(login));
    Rows rows = runTask(m_responses.getAuthResponse());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["username"], "mona");
    // The stored text is a hash, so it is checked with verify() and not compared with the
    // password.
    EXPECT_TRUE(PasswordHash::verify(rows[0]["password"].get<std::string>(), "pw-clear-1"));
    EXPECT_TRUE(PasswordHash::verify(rows[0]["token"].get<std::string>(), "tok-clear-1"));
    EXPECT_EQ(AuthResponse::fromJson(rows[0]).id, id);

    const Json next{{"username", "ali"}, {"password", "pw-clear-2"}, {"token", "tok-clear-2"}};
    EXPECT_EQ(runTask(m_responses.updateAuthResponse(id, next)), 1);
    EXPECT_EQ(runTask(m_responses.updateAuthResponse(id + 1, next)), 0);
    rows = runTask(m_responses.getAuthResponse());
    EXPECT_EQ(rows[0]["username"], "ali");
    EXPECT_TRUE(PasswordHash::verify(rows[0]["token"].get<std::string>(), "tok-clear-2"));

    const std::string bytes = databaseBytes();
    // The first login's values are searched for too: the update must not leave behind a clear copy
    // from the insert.
    for (const char* clear : {"pw-clear-1", "tok-clear-1", "pw-clear-2", "tok-clear-2"}) {
        EXPECT_EQ(bytes.find(clear), std::string::npos) << clear;
        EXPECT_FALSE(log.contains(clear)) << clear;
    }
    const Json incomplete{{"username", "x"}, {"token", "t"}};
    EXPECT_ANY_THROW(runTask(m_responses.insertAuthResponse(incomplete))) << "password is required";
}
} // namespace
