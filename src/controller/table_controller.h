#pragma once

#include "controller/download_result.h"
#include "controller/reference_controller.h"
#include "helpers/json.h"
#include "model/table_model.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

// Restaurant tables: read from the store that selectedServer names at each call, and
// copied from the back office record by record (see ReferenceKinds).
class TableController : private ReferenceController<TableModel> {
public:
    TableController();

    QCoro::Task<std::vector<TableModel>> getTables(std::optional<long long> tableId = std::nullopt) {
        return read(tableId);
    }
    // Never throws: the result says what was stored or what ended the download.
    QCoro::Task<DownloadResult> getOnlineTables() { return download(); }
    QCoro::Task<Json> addTable(TableModel table) { return ReferenceController::add(std::move(table)); }
};
