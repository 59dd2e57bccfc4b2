#pragma once

#include "helpers/json.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The one persistent key-value store of named settings, kept as a JSON file in
// the application-support folder. Values keep their kinds (text, bool,
// integer, real, list of texts). Another process may share the file: writes
// are atomic (write and rename, under a lock file) and a change made elsewhere
// is seen at the next read, found by a cheap check of the file's size and
// modification time.
//
// A change is in memory at once (every read sees it) and reaches the file
// from a writer thread of its own, so the caller never waits for the disk.
// The writer applies the changes in the order they were made onto the file as
// it finds it, several at a time when they queue up; flush() waits for them.
class Settings {
public:
    // The store of the current application-support folder.
    static Settings& instance();

    std::optional<std::string> getString(const std::string& key);
    std::optional<bool> getBool(const std::string& key);
    std::optional<long long> getInt(const std::string& key);
    std::optional<double> getDouble(const std::string& key);
    std::optional<std::vector<std::string>> getStringList(const std::string& key);
    std::optional<Json> value(const std::string& key);
    bool contains(const std::string& key);

    // Typed reads with the value that holds while the key is unset (or holds
    // another kind).
    std::string getString(const std::string& key, const std::string& fallback);
    bool getBool(const std::string& key, bool fallback);
    long long getInt(const std::string& key, long long fallback);
    double getDouble(const std::string& key, double fallback);

    void setString(const std::string& key, const std::string& value);
    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, long long value);
    void setDouble(const std::string& key, double value);
    void setStringList(const std::string& key, const std::vector<std::string>& value);
    void setValue(const std::string& key, const Json& value);
    void remove(const std::string& key);

    // Restorable secrets: sealed under the installation key (SecretBox).
    void setSealed(const std::string& key, const std::string& clear);
    // The clear text; nothing when unset or when it cannot be restored.
    std::optional<std::string> getSealed(const std::string& key);

    // Compared secrets: kept as an Argon2id hash.
    void setHashed(const std::string& key, const std::string& clear);
    // True when the key holds a hash of exactly this text.
    bool matchesHashed(const std::string& key, const std::string& clear);

    // The file, once every change made so far is written to it (so that what
    // is read there is current).
    std::string filePath() const;

    // Waits until every change made so far is in the file.
    void flush() const;

    explicit Settings(std::string path);
    // Writes what is still pending first.
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

private:
    // A key's new value; none when the key was removed.
    struct Change {
        std::string key;
        std::optional<Json> value;
    };
    struct Stamp {
        long long size = -1;
        long long mtimeNs = 0;
        long long inode = 0;
        bool operator==(const Stamp&) const = default;
    };
    Stamp statFile() const;
    void refreshLocked();
    // Changes memory and queues the change for the writer (m_mutex held).
    void changeLocked(Change change);
    void writerLoop();
    // Under the lock file: the file as found, the changes applied, written
    // atomically. False when it could not be written.
    bool writeChanges(const std::vector<Change>& changes, Json& written, Stamp& stamp) const;
    static void apply(Json& values, const std::vector<Change>& changes);

    std::string m_path;
    mutable std::mutex m_mutex;
    Json m_values = Json::object();
    Stamp m_stamp;
    std::vector<Change> m_pending;    // made, not yet taken by the writer
    std::vector<Change> m_inFlight;   // being written now
    unsigned long long m_made = 0;    // changes made so far
    unsigned long long m_written = 0; // of those, the ones the writer is done with
    bool m_writerRunning = false;
    std::thread m_writer;
    mutable std::condition_variable m_done;
};
