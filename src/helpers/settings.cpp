/*
 * Keeps settings as one JSON object in memory, backed by a file that several processes may change.
 * Reads compare the file's stamp and reload it when it differs. A change takes effect in memory at
 * once and is queued in m_pending; a background thread moves the queue to m_inFlight, merges it
 * into the file and replaces the file by rename. m_mutex guards the shared state, and methods
 * ending in Locked expect the caller to hold it. flush waits until changes made so far have been
 * dealt with.
 */
#include "helpers/settings.h"

#include "helpers/app_paths.h"
#include "helpers/log.h"
#include "helpers/password_hash.h"
#include "helpers/secret_box.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

// One store per support folder, so a changed folder gets its own values. Stores are not removed
// before the program ends, which keeps the per-thread pointer valid.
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

namespace {

// A write killed between making its temporary file and renaming it leaves
// the file behind. Each is removed once the process that wrote it is gone:
// the customer window is another process that may be writing right now.
void removeStaleTemporaries(const std::string& path) {
    const std::filesystem::path file(path);
    const std::string prefix = file.filename().string() + ".tmp";
    std::error_code error;
    std::filesystem::directory_iterator it(file.parent_path(), error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        // At most nine digits are accepted, so the number fits a 32-bit pid_t and stol cannot
        // overflow. "settings.json.tmp4321" passes with digits "4321"; "settings.json.tmp" alone
        // does not.
        if (name.size() <= prefix.size() || name.size() > prefix.size() + 9 || name.rfind(prefix, 0) != 0)
            continue;
        const std::string digits = name.substr(prefix.size());
        if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
            continue;
        // Signal 0 delivers nothing and only tests whether the process exists; ESRCH means it is
        // gone. Zero is refused because kill would take it as the caller's own process group.
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        // EPERM means alive under another user: not ours to judge.
        if (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        std::error_code ignored;
        std::filesystem::remove(it->path(), ignored);
    }
}

} // namespace

Settings::Settings(std::string path) : m_path(std::move(path)) {
    removeStaleTemporaries(m_path);
}

// Queued changes are written first, then the thread is joined: it uses the members until it ends,
// and destroying a joinable std::thread would terminate the program.
Settings::~Settings() {
    flush();
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return !m_writerRunning; });
    lock.unlock();
    if (m_writer.joinable())
        m_writer.join();
}

// Flushes first, so a caller opening the file by this path finds the changes made before the call.
std::string Settings::filePath() const {
    flush();
    return m_path;
}

// Notes the change count at entry and waits for the writer to reach it. With m_made at 5 it waits
// until m_written is at least 5; a sixth change made meanwhile does not prolong the wait.
void Settings::flush() const {
    std::unique_lock lock(m_mutex);
    const unsigned long long made = m_made;
    m_done.wait(lock, [this, made] { return m_written >= made; });
}

// Size, time of change in nanoseconds and inode together. Each save puts a new file in place, so
// the inode can tell apart two saves of equal size and time. A file that cannot be examined gives
// the default stamp.
Settings::Stamp Settings::statFile() const {
    struct stat st {};
    if (::stat(m_path.c_str(), &st) != 0)
        return {};
    return {static_cast<long long>(st.st_size),
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec,
            static_cast<long long>(st.st_ino)};
}

// Runs in order, so the last change to a key wins: setting it and then removing it leaves it
// absent. A change without a value means removal.
void Settings::apply(Json& values, const std::vector<Change>& changes) {
    for (const Change& change : changes) {
        if (change.value)
            values[change.key] = *change.value;
        else
            values.erase(change.key);
    }
}

namespace {

// The file's object; empty when it is missing or cannot be read.
Json readObject(const std::string& path, bool complain) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Json::object();
    std::stringstream buf;
    buf << in.rdbuf();
    // Parsed without exceptions; malformed text and a top level that is not an object, such as a
    // list, are treated alike.
    Json parsed = Json::parse(buf.str(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        if (complain)
            Log::line("⚠️ The settings file could not be read; defaults apply: " + path);
        return Json::object();
    }
    return parsed;
}

} // namespace

// Costs one stat when nothing has changed, which is why each read can afford to call it.
void Settings::refreshLocked() {
    const Stamp now = statFile();
    if (now == m_stamp)
        return;
    // The stamp was taken before reading. If the file is replaced in between, the next call sees
    // another stamp and reads again.
    m_stamp = now;
    m_values = now.size < 0 ? Json::object() : readObject(m_path, true);
    // Changes not yet in the file stay in force over what another process wrote.
    apply(m_values, m_inFlight);
    // Pending changes are newer than those in flight, so they go last: with 1 in flight and 2
    // pending for a key, reads give 2.
    apply(m_values, m_pending);
}

// Makes the change visible in memory, queues it and starts a writer if none is running. The caller
// must have refreshed m_values.
void Settings::changeLocked(Change change) {
    apply(m_values, {change});
    m_pending.push_back(std::move(change));
    ++m_made;
    // A running writer checks m_pending under this mutex before it ends, so it will pick the
    // change up.
    if (m_writerRunning)
        return;
    // A writer that ran dry has ended (or is about to, without the mutex).
    if (m_writer.joinable())
        m_writer.join();
    // Set before the thread starts and under the mutex, so the next change does not start a second
    // writer.
    m_writerRunning = true;
    m_writer = std::thread([this] { writerLoop(); });
}

// Writes in batches: whatever gathers during one save goes out together in the next.
void Settings::writerLoop() {
    std::unique_lock lock(m_mutex);
    while (!m_pending.empty()) {
        m_inFlight = std::move(m_pending);
        m_pending.clear();
        // Read in the same locked stretch that took the batch, so it counts exactly the changes up
        // to that batch. If change 4 arrives while 1 to 3 are being written, m_written becomes 3
        // and the loop runs again.
        const unsigned long long made = m_made;
        lock.unlock();
        Json written;
        Stamp stamp;
        // Done without the mutex, so readers don't wait for the disk. Others may read m_inFlight
        // meanwhile; it changes only in this thread, under the mutex.
        const bool ok = writeChanges(m_inFlight, written, stamp);
        lock.lock();
        if (ok) {
            // The file as written, with the changes made meanwhile on top.
            m_values = std::move(written);
            apply(m_values, m_pending);
            // Remembering the stamp of our own save spares the next read a reload.
            m_stamp = stamp;
        }
        m_inFlight.clear();
        // Moves on after a failed write too, so that flush returns instead of waiting forever.
        m_written = made;
        m_done.notify_all();
    }
    // Cleared in the same locked stretch that found the queue empty, so no change can slip in
    // between unseen.
    m_writerRunning = false;
    m_done.notify_all();
}

bool Settings::writeChanges(const std::vector<Change>& changes, Json& written, Stamp& stamp) const {
    // The lock file keeps two processes from losing each other's writes.
    const std::string lockPath = m_path + ".lock";
    // A separate file is locked because the settings file is replaced at each save: a lock on it
    // would stay with the old inode, and another process could lock the new one.
    const int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd >= 0)
        ::flock(lockFd, LOCK_EX);
    // Read again under the lock and only our changes are applied, so keys another process has
    // written since are kept.
    written = readObject(m_path, false);
    apply(written, changes);
    bool ok = false;
    const std::string tmp = m_path + ".tmp" + std::to_string(::getpid());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const std::string text = written.dump(2);
        ssize_t done = 0;
        // write may take only part of the text, so it goes on from where it stopped.
        while (done < static_cast<ssize_t>(text.size())) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n <= 0)
                break;
            done += n;
        }
        ok = done == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
        ::close(fd);
        // The data is synced before the rename, and rename swaps the file in one step, so readers
        // see the old text or the new one, not a part.
        ok = ok && ::rename(tmp.c_str(), m_path.c_str()) == 0;
        if (!ok)
            ::unlink(tmp.c_str());
    }
    if (!ok)
        Log::line("❌ The settings file cannot be written: " + m_path);
    // Taken while the lock is still held, so it describes this save and not a later one by another
    // process.
    stamp = statFile();
    if (lockFd >= 0) {
        ::flock(lockFd, LOCK_UN);
        ::close(lockFd);
    }
    return ok;
}

// A stored null counts as no value, as a missing key does.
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

// Returns nothing for a value of another kind as well; nothing is converted, so a stored 5 does
// not read as "5".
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

// Accepts integers only: a stored 2.0 gives nothing here, while getDouble takes both 2 and 2.0.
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

// Elements that aren't strings are skipped: ["a", 1, "b"] gives "a" and "b". An empty list is
// returned as such, not as a missing value.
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

// The fallback applies to a value of the wrong kind too, not only to a missing key; the same holds
// for the overloads below.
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
    changeLocked(Change{key, value});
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

// An absent key causes no write. A key holding null is present here, though value reports nothing
// for it, and gets erased.
void Settings::remove(const std::string& key) {
    std::lock_guard lock(m_mutex);
    refreshLocked();
    if (!m_values.contains(key))
        return;
    changeLocked(Change{key, std::nullopt});
}

// If sealing throws, the stored value stays as it was. Each seal differs, so saving the same
// secret again does write the file.
void Settings::setSealed(const std::string& key, const std::string& clear) {
    setString(key, SecretBox::seal(clear));
}

// A missing key and a value that cannot be opened both give nothing; only the second leaves a log
// line.
std::optional<std::string> Settings::getSealed(const std::string& key) {
    const auto stored = getString(key);
    if (!stored)
        return std::nullopt;
    return SecretBox::open(*stored);
}

void Settings::setHashed(const std::string& key, const std::string& clear) {
    setString(key, PasswordHash::hash(clear));
}

// Without a stored hash the answer is false, whatever clear holds, so a missing password is not
// matched by an empty one.
bool Settings::matchesHashed(const std::string& key, const std::string& clear) {
    const auto stored = getString(key);
    return stored && PasswordHash::verify(*stored, clear);
}
