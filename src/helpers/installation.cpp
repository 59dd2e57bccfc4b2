#include "helpers/installation.h"

#include "helpers/app_paths.h"
#include "helpers/json.h"

#include <QCoreApplication>

#include <fstream>
#include <sstream>

namespace Installation {

static std::optional<Json> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::stringstream buf;
    buf << in.rdbuf();
    Json parsed = Json::parse(buf.str(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    return parsed;
}

std::optional<std::string> defaultPassword() {
    std::vector<std::string> candidates{AppPaths::file("installation.json")};
    if (QCoreApplication::instance())
        candidates.push_back(QCoreApplication::applicationDirPath().toStdString() + "/installation.json");
    candidates.push_back("/etc/quorbelpos/installation.json");
    for (const auto& path : candidates) {
        const auto file = readFile(path);
        if (file && file->contains("default_password") && (*file)["default_password"].is_string())
            return (*file)["default_password"].get<std::string>();
    }
    return std::nullopt;
}

} // namespace Installation
