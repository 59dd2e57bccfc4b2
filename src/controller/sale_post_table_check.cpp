#include "controller/sale_post_table_check.h"

#include "database/mssql/sale_post_mssql.h"
#include "helpers/log.h"
#include "shell/shell_events.h"

namespace {
// The cashier was told of the missing table in this process.
bool told = false;
} // namespace

void SalePostTableCheck::resetForTests() {
    told = false;
}

QCoro::Task<bool> SalePostTableCheck::afterConnect(MSSQLConnection& connection) {
    SalePostMSSQL::TableShape shape = SalePostMSSQL::TableShape::missing;
    try {
        SalePostMSSQL posts(connection);
        shape = co_await posts.tableShape();
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Could not look for the sale_posts table: ") + e.what());
        co_return false;
    }
    switch (shape) {
    case SalePostMSSQL::TableShape::whole:
        co_return true;
    case SalePostMSSQL::TableShape::withoutStamp:
        // Still shared; only a sale claimed by another till the moment it is
        // stored may then get a second key.
        Log::line("⚠️ The SQL Server database's sale_posts table lacks its sale_stamp column: run "
                  "sql/mssql_schema.sql again so that a sale keeps one key whichever till sends it.");
        co_return false;
    case SalePostMSSQL::TableShape::missing:
        break;
    }
    Log::line(
        "⚠️ The SQL Server database has no sale_posts table: this till keeps what it sends beside its "
        "own store; run sql/mssql_schema.sql again so that tills share what they send.");
    if (!told) {
        told = true;
        ShellEvents::installed().showMessage(missingTableText, MessageKind::warning);
    }
    co_return false;
}
