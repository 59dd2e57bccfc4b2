/*
 * Builds and tests the two-key status maps.
 */
#include "database/store_status.h"

namespace StoreStatus {

Json of(const char* status, const std::string& message) {
    Json map = Json::object();
    map["status"] = status;
    map["message"] = message;
    return map;
}

Json fromRowId(long long rowId, const char* success, const char* failure) {
    return rowId != 0 ? of("success", success) : of("error", failure);
}

bool isSuccess(const Json& status) {
    // value() throws on JSON that is not an object, so the type is tested first; a missing status
    // compares as null and gives false.
    return status.is_object() && status.value("status", Json()) == "success";
}

} // namespace StoreStatus
