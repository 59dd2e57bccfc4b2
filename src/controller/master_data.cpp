#include "controller/master_data.h"

#include "helpers/outside_json.h"

namespace MasterData {

Json parseList(const std::string& text, const char* errorLine) {
    if (text.empty())
        return Json::array();
    try {
        Json list = JsonUtil::parseOutside(text);
        if (!list.is_array())
            throw JsonKindError(std::string("expected a list, got ") + list.type_name());
        return list;
    } catch (const std::exception& e) {
        Log::line(errorLine + std::string(e.what()));
        return Json::array();
    }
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
