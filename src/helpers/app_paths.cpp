#include "helpers/app_paths.h"

#include <QDir>
#include <QStandardPaths>

#include <mutex>

namespace AppPaths {
namespace {
std::mutex g_mutex;
std::string g_override;
std::string g_cached;
} // namespace

std::string supportDir() {
    std::lock_guard lock(g_mutex);
    if (!g_override.empty())
        return g_override;
    if (!g_cached.empty())
        return g_cached;
    QString dir = qEnvironmentVariable("QUORBELPOS_HOME");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty())
        dir = QDir::home().filePath(".local/share/quorbelpos");
    QDir().mkpath(dir);
    g_cached = QDir(dir).absolutePath().toStdString();
    return g_cached;
}

void setSupportDirOverride(const std::string& dir) {
    QDir().mkpath(QString::fromStdString(dir));
    std::lock_guard lock(g_mutex);
    g_override = dir;
}

void clearSupportDirOverride() {
    std::lock_guard lock(g_mutex);
    g_override.clear();
}

std::string file(const std::string& name) {
    return supportDir() + "/" + name;
}

} // namespace AppPaths
