/*
 * Reads the login record in two ways: fromMap lets the reader's exception through, while fromJson
 * wraps it and trades a failure for a log line and a record with no id and empty texts.
 */
#include "model/auth_response.h"

#include "helpers/log.h"
#include "model/read_rules.h"

AuthResponse AuthResponse::fromMap(const Json& map) {
    return AuthResponse{ReadRules::optInt(map, "id"), ReadRules::requireString(map, "username"),
                        ReadRules::requireString(map, "password"), ReadRules::requireString(map, "token")};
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
