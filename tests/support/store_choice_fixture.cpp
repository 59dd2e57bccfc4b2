#include "store_choice_fixture.h"

#include "database/database_helper.h"

std::string storeKindName(const testing::TestParamInfo<StoreKind>& info) {
    return info.param == StoreKind::Local ? "Local" : "SqlServer";
}

void StoreChoiceTest::SetUp() {
    BackOfficeTest::SetUp();
    signIn(); // into the local store
    if (onSqlServer())
        m_mssql = std::make_unique<ProcessMSSQL>(supportDir() + "/process_mssql_stand_in.db");
    chooseStore();
    if (onSqlServer())
        storeCredentials();
}

void StoreChoiceTest::TearDown() {
    m_mssql.reset();
    BackOfficeTest::TearDown();
}

void StoreChoiceTest::chooseStore() const {
    if (onSqlServer())
        Settings::instance().setString(SettingsKeys::selectedServer, SettingsKeys::sqlServerValue);
    else
        chooseLocal();
}

void StoreChoiceTest::chooseLocal() {
    Settings::instance().remove(SettingsKeys::selectedServer);
}

Rows StoreChoiceTest::storedRows(const std::string& sql) {
    if (onSqlServer())
        return mssql().sql(sql);
    return runTask([](std::string statement) -> QCoro::Task<Rows> {
        Database* db = co_await DatabaseHelper::instance().database();
        co_return co_await db->rawQuery(statement);
    }(sql));
}
