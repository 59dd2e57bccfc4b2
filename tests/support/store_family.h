#pragma once

#include "mssql_test.h"

#include <string>
#include <tuple>

// The two members of a store family that one table of cases runs on: the
// local SQLite store, and the SQL Server one on the stand-in (or on the server
// POS_MSSQL_DSN names; skipped while it is unset, as MSSQLTest does).
enum class StoreFamily { Sqlite, MSSQL, MSSQLServer };
std::string storeFamilyName(StoreFamily family);

// A test of one face's stores, on the member `family()` names. SQL Server
// members are connected and recorded as in MSSQLTest; the local one uses the
// test's own database file.
class StoreFamilyBase : public MSSQLTest {
protected:
    virtual StoreFamily family() const = 0;
    bool onSqlite() const { return family() == StoreFamily::Sqlite; }
    MSSQLTarget target() const override {
        return family() == StoreFamily::MSSQLServer ? MSSQLTarget::Server : MSSQLTarget::StandIn;
    }
    bool onSqlServerFamily() const override { return !onSqlite(); }

    // Rows of the member's database, read directly (not recorded).
    Rows storedRows(const std::string& statement, const SqlArgs& args = {});
    // A statement run directly on the member's database.
    void runStatement(const std::string& statement, const SqlArgs& args = {});
};

// One test per member: derive, then INSTANTIATE_STORE_FAMILIES(Suite) (every
// member) or INSTANTIATE_STORE_FAMILIES_ON_STAND_IN(Suite) (no server run).
class StoreFamilyTest : public StoreFamilyBase, public testing::WithParamInterface<StoreFamily> {
protected:
    StoreFamily family() const override { return GetParam(); }
};

// One test per case of a table and member: derive from StoreFamilyCaseTest<Case>
// and instantiate with INSTANTIATE_STORE_FAMILY_CASES_ON_STAND_IN(Suite,
// table). Case has a `name` member, which names the test with the member.
template <typename Case>
class StoreFamilyCaseTest : public StoreFamilyBase,
                            public testing::WithParamInterface<std::tuple<StoreFamily, Case>> {
protected:
    StoreFamily family() const override { return std::get<0>(this->GetParam()); }
    const Case& testCase() const { return std::get<1>(this->GetParam()); }
};

template <typename Param> std::string storeFamilyCaseName(const testing::TestParamInfo<Param>& info) {
    return std::string(std::get<1>(info.param).name) + "_" + storeFamilyName(std::get<0>(info.param));
}

#define POS_STORE_FAMILY_NAME [](const auto& info) { return storeFamilyName(info.param); }
#define INSTANTIATE_STORE_FAMILIES(Suite)                                                                    \
    INSTANTIATE_TEST_SUITE_P(                                                                                \
        Both, Suite, testing::Values(StoreFamily::Sqlite, StoreFamily::MSSQL, StoreFamily::MSSQLServer),     \
        POS_STORE_FAMILY_NAME)
#define INSTANTIATE_STORE_FAMILIES_ON_STAND_IN(Suite)                                                        \
    INSTANTIATE_TEST_SUITE_P(Both, Suite, testing::Values(StoreFamily::Sqlite, StoreFamily::MSSQL),          \
                             POS_STORE_FAMILY_NAME)
// A table of cases on every member, or on the local member and the stand-in.
#define INSTANTIATE_STORE_FAMILY_CASES(Suite, table)                                                         \
    INSTANTIATE_TEST_SUITE_P(                                                                                \
        Both, Suite,                                                                                         \
        testing::Combine(testing::Values(StoreFamily::Sqlite, StoreFamily::MSSQL, StoreFamily::MSSQLServer), \
                         testing::ValuesIn(table)),                                                          \
        storeFamilyCaseName<Suite::ParamType>)
#define INSTANTIATE_STORE_FAMILY_CASES_ON_STAND_IN(Suite, table)                                             \
    INSTANTIATE_TEST_SUITE_P(Both, Suite,                                                                    \
                             testing::Combine(testing::Values(StoreFamily::Sqlite, StoreFamily::MSSQL),      \
                                              testing::ValuesIn(table)),                                     \
                             storeFamilyCaseName<Suite::ParamType>)
