/*
 * Checks the ODBC layer in two steps: first the connection string built from a login, as plain
 * text, then a live session that binds, fetches, counts, runs transactions and reports errors. The
 * session tests share a fixture that opens a database and creates table t before each test body.
 * Failures are expected as MSSQLError, which carries a cleaned message, the raw text and the SQL
 * state.
 */
#include "database/mssql/mssql_error.h"
#include "database/mssql/odbc_driver.h"
#include "database/mssql/odbc_session.h"
#include "pos_test.h"

#include <gtest/gtest.h>

namespace {

struct ConnectionCase {
    const char* server;
    const char* password;
    const char* expected;
};

class OdbcConnectionString : public testing::TestWithParam<ConnectionCase> {};

TEST_P(OdbcConnectionString, SplitsServerAndPortAndBracesEveryValue) {
    // The server field holds host and port in one text, split at the comma. The last value, 30,
    // appears nowhere in the expected strings.
    const MSSQLLogin login{GetParam().server, "pos", "cashier", GetParam().password, 30};
    EXPECT_EQ(OdbcDriver::connectionString(login), GetParam().expected);
}

// Inside braces only a closing brace needs care, since a single one ends the value. It is doubled,
// so a;b}c=d{ is sent as {a;b}}c=d{}, while the semicolon, the equals sign and the opening brace
// stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Logins, OdbcConnectionString,
    testing::Values(
        ConnectionCase{
            "10.0.0.5,1433", "secret",
            "DRIVER={FreeTDS};SERVER={10.0.0.5};PORT={1433};DATABASE={pos};UID={cashier};PWD={secret};"
            "TDS_Version=7.4;ClientCharset=UTF-8;Encryption=require;"},
        // An empty saved port stays empty: no port is sent, none is made up.
        ConnectionCase{"10.0.0.5,", "secret",
                       "DRIVER={FreeTDS};SERVER={10.0.0.5};DATABASE={pos};UID={cashier};PWD={secret};"
                       "TDS_Version=7.4;ClientCharset=UTF-8;Encryption=require;"},
        // A password cannot end the attribute early or add one of its own.
        ConnectionCase{"shop-server,1433", "a;b}c=d{",
                       "DRIVER={FreeTDS};SERVER={shop-server};PORT={1433};DATABASE={pos};UID={cashier};"
                       "PWD={a;b}}c=d{};TDS_Version=7.4;ClientCharset=UTF-8;Encryption=require;"}));

// The ODBC session against SQLite's ODBC driver (Debian's libsqliteodbc): the
// binding, fetching, diagnostics and transactions of the production code run
// for real, short of a SQL Server.
class OdbcSessionTest : public PosTest {
protected:
    // CREATE TABLE fails if t already exists, so each test needs a support directory without an
    // odbc.db left by another one.
    void SetUp() override {
        PosTest::SetUp();
        m_session = OdbcSession::open("DRIVER=SQLite3;Database=" + supportDir() + "/odbc.db;", 5);
        m_session->execute("CREATE TABLE t (id INTEGER, qty REAL, name TEXT, at DATETIME)");
    }
    std::unique_ptr<OdbcSession> m_session;
};

TEST_F(OdbcSessionTest, BoundValuesComeBackWithTheirKinds) {
    const std::string name = "O'Brien's قهوة ☕";
    EXPECT_EQ(
        m_session->execute("INSERT INTO t VALUES (?, ?, ?, ?)", {5, 2.0, name, "2024-05-01 09:30:00.123"}),
        1);
    // 9007199254740993 is 2^53 + 1, the first whole number a double can't hold. If the value
    // passed through a double on its way in or out, it would come back as 9007199254740992.
    EXPECT_EQ(m_session->execute("INSERT INTO t VALUES (?, ?, ?, ?)",
                                 {9007199254740993LL, nullptr, nullptr, nullptr}),
              1);
    const Rows rows = m_session->query("SELECT id, qty, name, at FROM t ORDER BY id");
    ASSERT_EQ(rows.size(), 2u);
    // The dumped text is compared because Json equality would accept 2 for 2.0. It also fixes the
    // order of the keys to that of the selected columns.
    EXPECT_EQ(rows[0].dump(),
              R"({"id":5,"qty":2.0,"name":"O'Brien's قهوة ☕","at":"2024-05-01 09:30:00.123"})");
    EXPECT_EQ(rows[1].dump(), R"({"id":9007199254740993,"qty":null,"name":null,"at":null})");
}

TEST_F(OdbcSessionTest, LongTextIsReadInPiecesAndBoundWhole) {
    // One-byte and two-byte letters alternate, giving 1500 + 3000 = 4500 bytes. A piece cut at a
    // byte count can end in the middle of a letter, so the pieces must be joined without loss
    // before the text is used.
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += i % 2 ? "ب" : "a";
    m_session->execute("INSERT INTO t (id, name) VALUES (?, ?)", {1, text});
    const Rows rows = m_session->query("SELECT name FROM t WHERE id = ?", {1});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["name"], text);
}

TEST_F(OdbcSessionTest, ExecuteCountsChangedRowsAndQueryOfNoRowsIsEmpty) {
    m_session->execute("INSERT INTO t (id) VALUES (1), (2), (3)");
    EXPECT_EQ(m_session->execute("UPDATE t SET name = ? WHERE id >= ?", {"x", 2}), 2);
    // ODBC can answer a DELETE that matches nothing with SQL_NO_DATA. That has to arrive as a
    // count of 0, not as an exception.
    EXPECT_EQ(m_session->execute("DELETE FROM t WHERE id = ?", {42}), 0);
    EXPECT_TRUE(m_session->query("SELECT * FROM t WHERE id = ?", {42}).empty());
}

TEST_F(OdbcSessionTest, RollbackDropsAndCommitKeepsTheTransactionsWrites) {
    m_session->begin();
    m_session->execute("INSERT INTO t (id) VALUES (?)", {1});
    m_session->rollback();
    // A second begin on the same session also shows that rollback leaves it ready for another
    // transaction.
    m_session->begin();
    m_session->execute("INSERT INTO t (id) VALUES (?)", {2});
    m_session->commit();
    const Rows rows = m_session->query("SELECT id FROM t");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["id"], 2);
}

TEST_F(OdbcSessionTest, DriverErrorsArriveCleanedWithTheirState) {
    // The exception is caught by hand because its content is checked. FAIL covers the case where
    // nothing is thrown, which would otherwise pass unnoticed.
    try {
        m_session->query("SELECT * FROM missing_table");
        FAIL() << "no error";
    } catch (const MSSQLError& e) {
        EXPECT_NE(std::string(e.what()).find("missing_table"), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find("[unixODBC]"), std::string::npos) << e.what();
        EXPECT_FALSE(e.sqlState().empty());
    }
}

TEST(OdbcSession, AFailedLoginThrowsTheDriverManagersText) {
    try {
        OdbcSession::open("DRIVER={No Such Driver};SERVER=nowhere;", 1);
        FAIL() << "no error";
    } catch (const MSSQLError& e) {
        // rfind with position 0 tests only the start of the text. The cleaned message must begin
        // with the driver manager's tag, while rawText still holds the [unixODBC] tag that
        // cleaning removes.
        EXPECT_EQ(std::string(e.what()).rfind("[Driver Manager]", 0), 0u) << e.what();
        EXPECT_NE(e.rawText().find("[unixODBC]"), std::string::npos);
    }
}

} // namespace
