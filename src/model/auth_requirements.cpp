/*
 * Reads the settings record from a JSON map and opens a sealed client secret. fromMap copies
 * client_secret as it stands, so a sealed value needs openedSecret to become clear text.
 */
#include "model/auth_requirements.h"

#include "helpers/secret_box.h"
#include "model/read_rules.h"

AuthRequirements AuthRequirements::fromMap(const Json& map) {
    using ReadRules::textOrEmpty;
    return AuthRequirements{ReadRules::optInt(map, "id"), textOrEmpty(map, "network_url"),
                            textOrEmpty(map, "client_id"), textOrEmpty(map, "client_secret")};
}

std::string AuthRequirements::openedSecret(const Json& stored) {
    return stored.is_string() ? SecretBox::open(stored.get<std::string>()).value_or("") : "";
}
