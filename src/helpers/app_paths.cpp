#include "helpers/app_paths.h"

#include "helpers/log.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace AppPaths {
namespace {
std::mutex g_mutex;
std::string g_override;
std::string g_cached;

std::string modeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Creates the folder (and any missing parent) with the folder itself
// readable by its owner only. False when it was there already.
bool createOwnerOnly(const std::string& dir) {
    QDir().mkpath(QFileInfo(QString::fromStdString(dir)).absolutePath());
    if (::mkdir(dir.c_str(), 0700) != 0)
        return false;
    // The umask may have taken more than the others' rights.
    ::chmod(dir.c_str(), 0700);
    return true;
}

// The folder the program keeps its files in holds the store and the key
// file: a new one is its owner's; the default one is made so at start; one
// the user named is the user's to set, and the console says when others can
// get in.
void prepare(const std::string& dir, bool named) {
    if (createOwnerOnly(dir))
        return;
    struct stat info {};
    if (::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || (info.st_mode & 077) == 0)
        return;
    const std::string was = modeText(info.st_mode);
    if (named) {
        Log::line("⚠️ The data folder named by QUORBELPOS_HOME is open to others (mode " + was +
                  "); it is left as it is: " + dir);
    } else if (::chmod(dir.c_str(), 0700) == 0) {
        Log::line("🔒 The data folder was open to others (mode " + was +
                  ") and is now its owner's only (mode 0700): " + dir);
    } else {
        Log::line("⚠️ The data folder is open to others (mode " + was +
                  ") and cannot be made its owner's only: " + dir);
    }
}
} // namespace

std::string supportDir() {
    std::lock_guard lock(g_mutex);
    if (!g_override.empty())
        return g_override;
    if (!g_cached.empty())
        return g_cached;
    QString dir = qEnvironmentVariable("QUORBELPOS_HOME");
    const bool named = !dir.isEmpty();
    if (!named)
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty())
        dir = QDir::home().filePath(".local/share/quorbelpos");
    const std::string absolute = QDir(dir).absolutePath().toStdString();
    prepare(absolute, named);
    g_cached = absolute;
    return g_cached;
}

void setSupportDirOverride(const std::string& dir) {
    createOwnerOnly(dir);
    std::lock_guard lock(g_mutex);
    g_override = dir;
}

void clearSupportDirOverride() {
    std::lock_guard lock(g_mutex);
    g_override.clear();
    g_cached.clear();
}

std::string file(const std::string& name) {
    return supportDir() + "/" + name;
}

} // namespace AppPaths
