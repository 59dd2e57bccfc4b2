#include "helpers/settings.h"

#include "helpers/app_paths.h"
#include "helpers/log.h"
#include "helpers/password_hash.h"
#include "helpers/secret_box.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

Settings& Settings::instance() {
    static std::mutex mapMutex;
    static std::map<std::string, std::unique_ptr<Settings>> stores;
    // The last store found is kept so that the everyday read costs one compare.
    thread_local Settings* last = nullptr;
    thread_local std::string lastDir;
    const std::string dir = AppPaths::supportDir();
    if (last && dir == lastDir)
        return *last;
    std::lock_guard lock(mapMutex);
    auto& slot = stores[dir];
    if (!slot)
        slot = std::make_unique<Settings>(dir + "/settings.json");
    last = slot.get();
    lastDir = dir;
    return *slot;
}

Settings::Settings(std::string path) : m_path(std::move(path)) {}

Settings::Stamp Settings::statFile() const {
    struct stat st {};
    if (::stat(m_path.c_str(), &st) != 0)
        return {};
    return {static_cast<long long>(st.st_size),
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec,
            static_cast<long long>(st.st_ino)};
}

void Settings::refreshLocked() {
    const Stamp now = statFile();
    if (now == m_stamp)
        return;
    m_stamp = now;
    if (now.size < 0) {
        m_values = Json::object();
        return;
    }
    std::ifstream in(m_path, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    Json parsed = Json::parse(buf.str(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        Log::line("⚠️ The settings file could not be read; defaults apply: " + m_path);
        m_values = Json::object();
        return;
    }
    m_values = std::move(parsed);
}

void Settings::writeLocked(const std::function<bool(Json&)>& change) {
    // The lock file keeps two processes from losing each other's writes.
    const std::string lockPath = m_path + ".lock";
    const int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd >= 0)
        ::flock(lockFd, LOCK_EX);
    refreshLocked();
    if (change(m_values)) {
        const std::string tmp = m_path + ".tmp" + std::to_string(::getpid());
        {
            const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd >= 0) {
                const std::string text = m_values.dump(2);
                ssize_t done = 0;
                while (done < static_cast<ssize_t>(text.size())) {
                    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
                    if (n <= 0)
                        break;
                    done += n;
                }
                ::fsync(fd);
                ::close(fd);
                if (done == static_cast<ssize_t>(text.size()))
                    ::rename(tmp.c_str(), m_path.c_str());
                else
                    ::unlink(tmp.c_str());
            } else {
                Log::line("❌ The settings file cannot be written: " + m_path);
            }
        }
        m_stamp = statFile();
    }
    if (lockFd >= 0) {
        ::flock(lockFd, LOCK_UN);
        ::close(lockFd);
    }
}

std::optional<Json> Settings::value(const std::string& key) {
    std::lock_guard lock(m_mutex);
    refreshLocked();
    auto it = m_values.find(key);
    if (it == m_values.end() || it->is_null())
        return std::nullopt;
    return *it;
}

bool Settings::contains(const std::string& key) {
    return value(key).has_value();
}

std::optional<std::string> Settings::getString(const std::string& key) {
    std::lock_guard lock(m_mutex);
    refreshLocked();
    auto it = m_values.find(key);
    if (it == m_values.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

std::optional<bool> Settings::getBool(const std::string& key) {
    std::lock_guard lock(m_mutex);
    refreshLocked();
    auto it = m_values.find(key);
    if (it == m_values.end() || !it->is_boolean())
        return std::nullopt;
    return it->get<bool>();
}

std::optional<long long> Settings::getInt(const std::string& key) {
    std::lock_guard lock(m_mutex);
    refreshLocked();
    auto it = m_values.find(key);
    if (it == m_values.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<long long>();
}

std::optional<double> Settings::getDouble(const std::string& key) {
    std::lock_guard lock(m_mutex);
    refreshLocked();
    auto it = m_values.find(key);
    if (it == m_values.end() || !it->is_number())
        return std::nullopt;
    return it->get<double>();
}

std::optional<std::vector<std::string>> Settings::getStringList(const std::string& key) {
    std::lock_guard lock(m_mutex);
    refreshLocked();
    auto it = m_values.find(key);
    if (it == m_values.end() || !it->is_array())
        return std::nullopt;
    std::vector<std::string> out;
    for (const auto& v : *it)
        if (v.is_string())
            out.push_back(v.get<std::string>());
    return out;
}

std::string Settings::getString(const std::string& key, const std::string& fallback) {
    return getString(key).value_or(fallback);
}
bool Settings::getBool(const std::string& key, bool fallback) {
    return getBool(key).value_or(fallback);
}
long long Settings::getInt(const std::string& key, long long fallback) {
    return getInt(key).value_or(fallback);
}
double Settings::getDouble(const std::string& key, double fallback) {
    return getDouble(key).value_or(fallback);
}

void Settings::setValue(const std::string& key, const Json& value) {
    std::lock_guard lock(m_mutex);
    refreshLocked();
    auto it = m_values.find(key);
    // An unchanged value leaves the file alone (the database helper writes its
    // path at every call).
    if (it != m_values.end() && *it == value && it->type() == value.type())
        return;
    writeLocked([&](Json& values) {
        auto cur = values.find(key);
        if (cur != values.end() && *cur == value && cur->type() == value.type())
            return false;
        values[key] = value;
        return true;
    });
}

void Settings::setString(const std::string& key, const std::string& value) {
    setValue(key, Json(value));
}
void Settings::setBool(const std::string& key, bool value) {
    setValue(key, Json(value));
}
void Settings::setInt(const std::string& key, long long value) {
    setValue(key, Json(value));
}
void Settings::setDouble(const std::string& key, double value) {
    setValue(key, Json(value));
}
void Settings::setStringList(const std::string& key, const std::vector<std::string>& value) {
    setValue(key, Json(value));
}

void Settings::remove(const std::string& key) {
    std::lock_guard lock(m_mutex);
    refreshLocked();
    if (!m_values.contains(key))
        return;
    writeLocked([&](Json& values) { return values.erase(key) > 0; });
}

void Settings::setSealed(const std::string& key, const std::string& clear) {
    setString(key, SecretBox::seal(clear));
}

std::optional<std::string> Settings::getSealed(const std::string& key) {
    const auto stored = getString(key);
    if (!stored)
        return std::nullopt;
    return SecretBox::open(*stored);
}

void Settings::setHashed(const std::string& key, const std::string& clear) {
    setString(key, PasswordHash::hash(clear));
}

bool Settings::matchesHashed(const std::string& key, const std::string& clear) {
    const auto stored = getString(key);
    return stored && PasswordHash::verify(*stored, clear);
}
