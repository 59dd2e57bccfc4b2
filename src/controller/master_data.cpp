#include "controller/master_data.h"

#include "database/mssql/mssql_statements.h"

namespace MasterData {

Json parseList(const std::string& text, const char* errorLine) {
    return MssqlStatements::decodeRows(text, errorLine);
}

Json statusFromRowId(long long rowId, const char* success, const char* failure) {
    Json status = Json::object();
    status["status"] = rowId != 0 ? "success" : "error";
    status["message"] = rowId != 0 ? success : failure;
    return status;
}

bool isSuccess(const Json& status) {
    return status.is_object() && status.value("status", Json()) == "success";
}

} // namespace MasterData
