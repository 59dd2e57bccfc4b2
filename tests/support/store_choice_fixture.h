#pragma once

#include "fake_back_office_fixture.h"
#include "process_mssql.h"

#include "helpers/settings.h"
#include "helpers/settings_keys.h"

#include <memory>
#include <string>

// The store a controller test runs against.
enum class StoreKind { Local, SqlServer };
std::string storeKindName(const testing::TestParamInfo<StoreKind>& info);

// A back-office test whose controllers use the store of the parameter: the
// local file, or SQL Server on a stand-in behind the process's one
// connection. The parameter's store is chosen and holds the credentials (the
// local one holds them too).
class StoreChoiceTest : public BackOfficeTest, public testing::WithParamInterface<StoreKind> {
protected:
    void SetUp() override;
    void TearDown() override;

    bool onSqlServer() const { return GetParam() == StoreKind::SqlServer; }
    // selectedServer as the parameter says, or the local store.
    void chooseStore() const;
    static void chooseLocal();
    // SQL Server only: the stand-in behind the process's connection.
    ProcessMSSQL& mssql() { return *m_mssql; }

    // Runs the call that `start` makes and gives its result (a task made in
    // the call, so its objects may live in the lambda's captures).
    template <typename Start> auto download(Start start) { return runTask(start()); }
    // What the call that `start` makes throws ("(nothing thrown)" when it returns).
    template <typename Start> std::string failureOf(Start start) {
        try {
            download(start);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "(nothing thrown)";
    }
    // Rows of the parameter's store, read directly.
    Rows storedRows(const std::string& sql);

private:
    std::unique_ptr<ProcessMSSQL> m_mssql;
};

#define INSTANTIATE_STORE_KINDS(Suite)                                                                       \
    INSTANTIATE_TEST_SUITE_P(Stores, Suite, testing::Values(StoreKind::Local, StoreKind::SqlServer),         \
                             storeKindName)
