/*
 * Forwards list decoding and status checks to the database helpers, so the controllers share one
 * set of rules without including those headers themselves.
 */
#include "controller/master_data.h"

#include "database/mssql/mssql_values.h"
#include "database/store_status.h"

namespace MasterData {

Json parseList(const std::string& text, const char* errorLine) {
    return Json(MSSQLValues::answerRows(text, errorLine));
}

Json statusFromRowId(long long rowId, const char* success, const char* failure) {
    return StoreStatus::fromRowId(rowId, success, failure);
}

bool isSuccess(const Json& status) {
    return StoreStatus::isSuccess(status);
}

} // namespace MasterData
