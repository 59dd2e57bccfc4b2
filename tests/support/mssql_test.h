#pragma once

#include "mssql_stand_in.h"
#include "pos_test.h"
#include "recording_mssql_driver.h"

#include "database/mssql/mssql_connection.h"

#include <memory>
#include <string>

// Where a SQL Server test runs: on the stand-in, or on the real server named
// by the environment variable POS_MSSQL_DSN (an ODBC connection string of a
// scratch database holding sql/mssql_schema.sql's tables: every test empties
// all of them first). Server runs are skipped while POS_MSSQL_DSN is unset.
enum class MSSQLTarget { StandIn, Server };
std::string mssqlTargetName(const testing::TestParamInfo<MSSQLTarget>& info);

// A connected SQL Server database for a test, recorded. At the end the test
// fails if the stand-in refused any statement as not T-SQL.
class MSSQLTest : public PosTest {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual MSSQLTarget target() const { return MSSQLTarget::StandIn; }
    // False for a test of the local store that shares a fixture with SQL
    // Server ones: nothing of SQL Server is set up then.
    virtual bool onSqlServerFamily() const { return true; }

    // The connection the stores under test use.
    MSSQLConnection& connection() { return *m_connection; }
    RecordingMSSQLDriver& recorder() { return *m_recorder; }
    // Null on the server.
    MSSQLStandIn* standIn() { return m_standIn.get(); }
    // Another terminal on the same database, connected through the same recorder.
    std::unique_ptr<MSSQLConnection> newTerminal();
    // Direct, unrecorded access for arranging and checking (not while a store runs).
    Rows sql(const std::string& statement, const SqlArgs& args = {});
    // The recorded statement texts, in order.
    std::vector<std::string> statementTexts() const;

private:
    std::shared_ptr<MSSQLDriver> m_base;
    std::shared_ptr<MSSQLStandIn> m_standIn;
    std::shared_ptr<RecordingMSSQLDriver> m_recorder;
    std::unique_ptr<MSSQLSession> m_direct;
    std::unique_ptr<MSSQLConnection> m_connection;
};

// The same tests on both targets: derive, then INSTANTIATE_MSSQL_TARGETS(Suite).
class MSSQLTargetTest : public MSSQLTest, public testing::WithParamInterface<MSSQLTarget> {
protected:
    MSSQLTarget target() const override { return GetParam(); }
};

#define INSTANTIATE_MSSQL_TARGETS(Suite)                                                                     \
    INSTANTIATE_TEST_SUITE_P(Targets, Suite, testing::Values(MSSQLTarget::StandIn, MSSQLTarget::Server),     \
                             mssqlTargetName)
