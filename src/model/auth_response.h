#pragma once

#include "helpers/json.h"

#include <optional>
#include <string>

// The last login. Only the id is used (to overwrite the row at the next
// login); the stored password and token are one-way hashes.
struct AuthResponse {
    std::optional<long long> id;
    std::string username;
    std::string password;
    std::string token;

    // "id" an integer or absent; the three texts required. Throws JsonKindError.
    static AuthResponse fromMap(const Json& map);
    // fromMap, but a map it cannot read gives an empty record (console line).
    static AuthResponse fromJson(const Json& map);
};
