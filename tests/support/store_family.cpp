#include "store_family.h"

#include "database/database_helper.h"

std::string storeFamilyName(StoreFamily family) {
    switch (family) {
    case StoreFamily::Sqlite:
        return "sqlite";
    case StoreFamily::MSSQL:
        return "mssql";
    case StoreFamily::MSSQLServer:
        return "mssql_server";
    }
    return "unknown";
}

Rows StoreFamilyBase::storedRows(const std::string& statement, const SqlArgs& args) {
    if (!onSqlite())
        return sql(statement, args);
    return runTask([](std::string s, SqlArgs a) -> QCoro::Task<Rows> {
        Database* db = co_await DatabaseHelper::instance().database();
        co_return co_await db->rawQuery(s, a);
    }(statement, args));
}

void StoreFamilyBase::runStatement(const std::string& statement, const SqlArgs& args) {
    if (!onSqlite()) {
        sql(statement, args);
        return;
    }
    runTask([](std::string s, SqlArgs a) -> QCoro::Task<void> {
        Database* db = co_await DatabaseHelper::instance().database();
        co_await db->execute(s, a);
    }(statement, args));
}
