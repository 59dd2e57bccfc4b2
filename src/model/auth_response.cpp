#include "model/auth_response.h"

#include "helpers/log.h"

AuthResponse AuthResponse::fromMap(const Json& map) {
    return AuthResponse{JsonUtil::optInt(map, "id"), JsonUtil::requireString(map, "username"),
                        JsonUtil::requireString(map, "password"), JsonUtil::requireString(map, "token")};
}

AuthResponse AuthResponse::fromJson(const Json& map) {
    try {
        return fromMap(map);
    } catch (const std::exception& e) {
        // The reader's messages name keys and kinds, never values.
        Log::line(std::string("Error parsing JSON in AuthResponse: ") + e.what());
        return AuthResponse{};
    }
}
