#include "controller/table_controller.h"

#include "controller/master_data.h"
#include "database/stores.h"
#include "helpers/log.h"

namespace {
std::string describe(const TableModel& table) {
    return "📥 Storing table " + std::to_string(table.id) + ": " + table.name;
}
} // namespace

QCoro::Task<std::vector<TableModel>> TableController::getTables(std::optional<long long> tableId) {
    if (Stores::useSqlServer()) {
        const std::string text = co_await m_mssql.getTables(tableId);
        co_return MasterData::fromText(text, &TableModel::fromJson);
    }
    const Rows rows = co_await m_sqlite.getTables(tableId);
    Log::line("📋 Tables: " + Json(rows).dump());
    co_return MasterData::fromRows(rows, &TableModel::fromJson);
}

QCoro::Task<DownloadResult> TableController::getOnlineTables() {
    std::function<QCoro::Task<std::vector<TableModel>>()> fetch = [this] { return m_service.fetchTables(); };
    std::function<QCoro::Task<Json>(TableModel)> add = [this](TableModel r) {
        return addTable(std::move(r));
    };
    return MasterData::download<TableModel>("tables", std::move(fetch), std::move(add),
                                            std::function<std::string(const TableModel&)>(&describe));
}

QCoro::Task<Json> TableController::addTable(TableModel table) {
    if (Stores::useSqlServer())
        co_return co_await m_mssql.insertTable(std::move(table));
    const long long rowId = co_await m_sqlite.insertTable(std::move(table));
    co_return MasterData::statusFromRowId(rowId, "Table inserted successfully", "❌ Failed to insert table");
}
