#include "helpers/installation.h"

#include "helpers/app_paths.h"
#include "helpers/json.h"
#include "helpers/owner_only_file.h"

#include <QCoreApplication>

#include <fstream>
#include <sstream>

namespace Installation {

// The machine-wide file serves every user of the machine: its mode is the
// administrator's. The others hold the shop key and the default password
// and are kept to their owner.
static const std::string systemFile = "/etc/quorbelpos/installation.json";

static std::optional<Json> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (in && path != systemFile)
        OwnerOnlyFile::tighten(path);
    if (!in)
        return std::nullopt;
    std::stringstream buf;
    buf << in.rdbuf();
    Json parsed = Json::parse(buf.str(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    return parsed;
}

// The text of the first installation file, in lookup order, that gives it.
static std::optional<std::string> textValue(const char* key) {
    std::vector<std::string> candidates{AppPaths::file("installation.json")};
    if (QCoreApplication::instance())
        candidates.push_back(QCoreApplication::applicationDirPath().toStdString() + "/installation.json");
    candidates.push_back(systemFile);
    for (const auto& path : candidates) {
        const auto file = readFile(path);
        if (file && file->contains(key) && (*file)[key].is_string())
            return (*file)[key].get<std::string>();
    }
    return std::nullopt;
}

std::optional<std::string> defaultPassword() {
    return textValue("default_password");
}

std::string notificationKey() {
    return textValue("notification_key").value_or(std::string());
}

} // namespace Installation
