#include "mssql_test.h"

#include "mssql_schema_script.h"

#include "database/mssql/odbc_driver.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

std::string mssqlTargetName(const testing::TestParamInfo<MSSQLTarget>& info) {
    return info.param == MSSQLTarget::StandIn ? "StandIn" : "Server";
}

namespace {
MSSQLLogin testLogin() {
    return MSSQLLogin{"localhost,1433", "pos", "pos_user", "pos-password", 30};
}

// With POS_MSSQL_STATEMENTS naming a folder, each test leaves there the
// statements it sent, with their values, for a reviewer to read: what the
// stores really send is easier to judge in one place than in the code.
void writeStatementListing(const std::string& listing) {
    const char* folder = std::getenv("POS_MSSQL_STATEMENTS");
    if (!folder || !*folder || listing.empty())
        return;
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // Parameterised names contain slashes, which would read as folders: "A/B.C/Server" becomes
    // "A_B.C_Server".
    for (char& c : name)
        if (c == '/')
            c = '_';
    std::filesystem::create_directories(folder);
    std::ofstream(std::filesystem::path(folder) / (name + ".sql")) << listing;
}
} // namespace

void MSSQLTest::SetUp() {
    PosTest::SetUp();
    if (!onSqlServerFamily())
        return;
    if (target() == MSSQLTarget::Server) {
        const char* dsn = std::getenv("POS_MSSQL_DSN");
        // The skip leaves SetUp at once but TearDown still runs, which is why it checks the
        // recorder for null.
        if (!dsn || !*dsn)
            GTEST_SKIP() << "POS_MSSQL_DSN is not set";
        m_base = std::make_shared<OdbcDriver>(dsn);
    } else {
        m_standIn = std::make_shared<MSSQLStandIn>(supportDir() + "/mssql_stand_in.db");
        m_base = m_standIn;
    }
    m_direct = m_base->open(testLogin());
    // A server keeps its rows between tests, so every table of the schema is emptied, which also
    // restarts identity values. The DSN must name a database whose data may be lost.
    if (target() == MSSQLTarget::Server)
        for (const auto& table : MSSQLSchemaScript::shipped().tables())
            m_direct->execute("TRUNCATE TABLE [" + table.name + "]");
    m_recorder = std::make_shared<RecordingMSSQLDriver>(m_base);
    m_connection = newTerminal();
    // Drops whatever connecting sent, so the recording starts with the test's own work.
    m_recorder->clear();
}

void MSSQLTest::TearDown() {
    m_connection.reset();
    m_direct.reset();
    if (m_recorder)
        writeStatementListing(m_recorder->listing());
    if (m_standIn) {
        // Fails the test even if the store swallowed the exception; ADD_FAILURE does not return,
        // so the clean-up below still runs.
        const auto refused = m_standIn->rejections();
        for (const auto& r : refused)
            ADD_FAILURE() << "The stand-in refused a statement: " << r;
    }
    m_recorder.reset();
    m_standIn.reset();
    m_base.reset();
    PosTest::TearDown();
}

std::unique_ptr<MSSQLConnection> MSSQLTest::newTerminal() {
    auto terminal = std::make_unique<MSSQLConnection>(m_recorder);
    const MSSQLLogin login = testLogin();
    // EXPECT rather than ASSERT, which cannot be used in a function returning a value; after a
    // failed connect the terminal is still returned.
    EXPECT_TRUE(runTask(terminal->connect(login.server, login.database, login.user, login.password, "30")));
    return terminal;
}

Rows MSSQLTest::sql(const std::string& statement, const SqlArgs& args) {
    return m_direct->query(statement, args);
}

std::vector<std::string> MSSQLTest::statementTexts() const {
    std::vector<std::string> texts;
    for (const auto& call : m_recorder->statements())
        texts.push_back(call.sql);
    return texts;
}
