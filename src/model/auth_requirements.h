#pragma once

#include "helpers/json.h"

#include <optional>
#include <string>

// The back-office settings: base URL and the OAuth client. The client secret
// is held in clear only in memory; the store keeps it sealed.
struct AuthRequirements {
    std::optional<long long> id;
    std::string networkUrl;
    std::string clientId;
    std::string clientSecret;

    // "id" an integer or absent; the texts texts or absent (empty). Another
    // kind throws JsonKindError.
    static AuthRequirements fromMap(const Json& map);

    // Both stores keep the client secret sealed (SecretBox). The clear text of
    // a stored value: the empty text when it is not text or was not sealed
    // under this installation's key.
    static std::string openedSecret(const Json& stored);
};
