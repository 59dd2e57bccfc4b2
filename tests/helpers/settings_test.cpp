/*
 * Exercises the settings store against real files, since its promises concern what other readers
 * of the same path see. A change is readable from the store at once, while the file is written
 * later under a lock on a ".lock" file beside it; flush and the destructor wait for that write.
 * The tests therefore open second stores, fork children, hold the lock themselves or parse the raw
 * file. Sealed and hashed values go through the same store, with the sealing key kept in a
 * separate file.
 */
#include "helpers/password_hash.h"
#include "helpers/secret_box.h"
#include "helpers/settings.h"
#include "pos_test.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class SettingsTest : public PosTest {};

namespace {

// Parsing with exceptions off turns a missing or half-written file into a discarded value, which
// callers can compare or count instead of catching.
Json fileJson(const std::string& path) {
    std::ifstream in(path);
    return Json::parse(in, nullptr, false);
}

// Holds the settings' lock file as another process would while it writes.
class LockFileHeld {
public:
    // An flock lock belongs to the open file description, so this separate open conflicts with
    // other descriptors for the file even inside one process.
    explicit LockFileHeld(const std::string& settingsPath)
        : m_fd(::open((settingsPath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        ::flock(m_fd, LOCK_EX);
    }
    ~LockFileHeld() { release(); }
    // Clearing m_fd makes a second call harmless: the destructor after an early release neither
    // unlocks nor closes a descriptor number that may have been reused.
    void release() {
        if (m_fd >= 0) {
            ::flock(m_fd, LOCK_UN);
            ::close(m_fd);
        }
        m_fd = -1;
    }

private:
    int m_fd;
};

} // namespace

TEST_F(SettingsTest, KindsSurviveARestart) {
    auto& s = Settings::instance();
    s.setString("text", "قطر");
    s.setBool("flag", true);
    s.setInt("count", 7);
    s.setDouble("offsetX", 1000.0);
    s.setStringList("list", {"a", "b"});

    // No explicit flush comes before this, yet a second store on the same path must find every
    // value.
    Settings reopened(s.filePath());
    EXPECT_EQ(reopened.getString("text"), "قطر");
    EXPECT_EQ(reopened.getBool("flag"), true);
    EXPECT_EQ(reopened.getInt("count"), 7);
    EXPECT_EQ(reopened.getDouble("offsetX"), 1000.0);
    // 1000.0 has no fraction, so a writer that dropped the ".0" would bring it back as an integer.
    EXPECT_FALSE(reopened.getInt("offsetX").has_value()) << "a real stays a real";
    EXPECT_EQ(reopened.getStringList("list"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(reopened.getString("missing", "fallback"), "fallback");

    reopened.remove("count");
    EXPECT_FALSE(Settings(reopened.filePath()).contains("count"));
}

TEST_F(SettingsTest, AnotherProcessSeesAWrite) {
    auto& s = Settings::instance();
    s.setString("shared", "before");
    // The parent reads the old value before the fork, so the last expectation shows that it
    // notices a file changed behind its back.
    EXPECT_EQ(s.getString("shared"), "before");
    const std::string path = s.filePath();
    const pid_t child = fork();
    if (child == 0) {
        Settings other(path);
        other.setString("shared", "after-from-child");
        other.flush(); // _exit skips the destructor that would
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal fails here, instead of showing up below as a puzzling old value.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(s.getString("shared"), "after-from-child");
}

TEST_F(SettingsTest, WritingAnUnchangedValueLeavesTheFileAlone) {
    auto& s = Settings::instance();
    s.setString("db_path", "/a/b");
    struct stat before {};
    ASSERT_EQ(stat(s.filePath().c_str(), &before), 0);
    for (int i = 0; i < 3; ++i)
        s.setString("db_path", "/a/b");
    struct stat after {};
    ASSERT_EQ(stat(s.filePath().c_str(), &after), 0);
    // A file replaced by rename would show a new inode, and one rewritten in place a new
    // modification time, so both are compared.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    // The same number as another kind is a change.
    s.setDouble("n", 2.0);
    s.setInt("n", 2);
    // Json holds 2 and 2.0 equal by value. Had setInt skipped the write on that ground, the real
    // would remain and getInt would give nothing.
    EXPECT_EQ(s.getInt("n"), 2);
}

TEST_F(SettingsTest, SealedSecretsRoundTripUnderAPrivateKeyFile) {
    LogCapture log;
    auto& s = Settings::instance();
    s.setSealed("serverPassword", "p@ss+word&secret");
    EXPECT_EQ(s.getSealed("serverPassword"), "p@ss+word&secret");

    struct stat st {};
    ASSERT_EQ(stat(SecretBox::keyFilePath().c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions: read and write
    // for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600);

    QFile file(QString::fromStdString(s.filePath()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("p@ss+word"));
    // getString hands out the stored text as it is, still sealed; rfind from position 0 matches
    // only a prefix.
    EXPECT_TRUE(s.getString("serverPassword")->rfind("sb1:", 0) == 0);
    EXPECT_FALSE(log.contains("p@ss+word"));
}

TEST_F(SettingsTest, AValueSealedUnderAnotherKeyCountsAsAbsent) {
    auto& s = Settings::instance();
    s.setSealed("token", "bearer-token-value");
    // Another installation: a new key file.
    ASSERT_EQ(unlink(SecretBox::keyFilePath().c_str()), 0);
    LogCapture log;
    // The stored text is still there but cannot be opened, so callers must handle this like a
    // secret that was not set.
    EXPECT_FALSE(s.getSealed("token").has_value());
    EXPECT_TRUE(log.contains("another key"));
    EXPECT_FALSE(log.contains("bearer-token-value"));
    s.setString("plain", "not sealed");
    EXPECT_FALSE(s.getSealed("plain").has_value()) << "clear text is never taken for a secret";
}

TEST_F(SettingsTest, HashedPasswordsAreOnlyCompared) {
    auto& s = Settings::instance();
    s.setHashed("adminSettingPassword", "135790");
    EXPECT_TRUE(PasswordHash::isHash(*s.getString("adminSettingPassword")));
    EXPECT_TRUE(s.matchesHashed("adminSettingPassword", "135790"));
    EXPECT_FALSE(s.matchesHashed("adminSettingPassword", "135791"));
    // Nothing was stored under this key, and an absent hash matches no password.
    EXPECT_FALSE(s.matchesHashed("deleteDataPassword", "135790"));
}

TEST_F(SettingsTest, ChangesAreReadAtOnceAndWrittenInOrderOffTheCaller) {
    const std::string path = supportDir() + "/ordered.json";
    Settings s(path);
    s.setString("other", "before");
    // Puts a known file on disk before the lock is taken, so the check under the lock has
    // something exact to compare with.
    s.flush();
    {
        // While the file is locked the writer waits; the caller does not.
        LockFileHeld lock(path);
        for (int i = 1; i <= 200; ++i)
            s.setInt("n", i);
        s.setString("gone", "soon");
        s.remove("gone");
        s.setStringList("list", {"a"});
        EXPECT_EQ(s.getInt("n"), 200);
        EXPECT_FALSE(s.contains("gone"));
        EXPECT_EQ(fileJson(path), (Json{{"other", "before"}})) << "nothing written under another's lock";

        // Another process replaces the file meanwhile: its value is read, and
        // the changes still waiting stay in force over it.
        std::ofstream(path + ".other") << R"({"other": "from elsewhere", "n": -1})";
        ASSERT_EQ(::rename((path + ".other").c_str(), path.c_str()), 0);
        EXPECT_EQ(s.getString("other"), "from elsewhere");
        // The replaced file says -1, but the pending 200 wins; "other" has no pending change, so
        // there the file's value shows.
        EXPECT_EQ(s.getInt("n"), 200);
    }
    // The lock must be gone by now, which the closing brace above sees to; a flush while it was
    // held would block this thread for good.
    s.flush();
    // "gone" was set and then removed, so its absence shows the queued changes were applied in
    // order.
    EXPECT_EQ(fileJson(path), (Json{{"other", "from elsewhere"}, {"n", 200}, {"list", {"a"}}}));
    EXPECT_EQ(Settings(path).getInt("n"), 200);
}

TEST_F(SettingsTest, TheFileIsAlwaysWholeAndNoTemporaryFileStays) {
    const std::string path = supportDir() + "/whole.json";
    Settings s(path);
    s.setString("big", std::string(20000, 'x'));
    // The file must exist before the reader starts, or its first reads would count as broken.
    s.flush();
    std::atomic<bool> stop = false;
    std::atomic<int> reads = 0;
    std::atomic<int> broken = 0;
    std::thread reader([&]() {
        while (!stop) {
            const Json file = fileJson(path);
            if (file.is_discarded() || !file.contains("big"))
                ++broken;
            ++reads;
        }
    });
    for (int i = 0; i < 300; ++i) {
        // Length and letter both change with i. The last round, 299, gives 20000 + 11063 = 31063
        // characters of 'n', which the final check expects.
        s.setString("big", std::string(20000 + i * 37, static_cast<char>('a' + i % 26)));
        // Flushing at 0, 50 and so on up to 250 makes sure some writes finish while the reader is
        // running.
        if (i % 50 == 0)
            s.flush();
    }
    s.flush();
    stop = true;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(broken.load(), 0);
    EXPECT_EQ(fileJson(path)["big"].get<std::string>(), std::string(20000 + 299 * 37, 'a' + 299 % 26));
    const QStringList left = QDir(QString::fromStdString(supportDir())).entryList({"whole.json.tmp*"});
    EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
}

// What a write killed before its rename leaves: removed when the settings are
// opened, unless the process that made it still runs (the customer window
// writes the same file from a process of its own).
TEST_F(SettingsTest, OpeningRemovesTemporaryFilesOfProcessesThatAreGone) {
    // Yields a process id that really existed and is now free. Without the waitpid the child would
    // linger as a zombie and its id would still count as taken.
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string path = supportDir() + "/settings.json";
    // Writes cut-off JSON and returns the bare file name, because the directory listing below
    // holds names without paths.
    const auto make = [&](const std::string& suffix) {
        std::ofstream(path + suffix) << "{\"half\":";
        return QString::fromStdString(std::filesystem::path(path + suffix).filename().string());
    };
    const QString stale = make(".tmp" + std::to_string(gone));
    // Only a suffix with the id of a dead process may be removed. These have a living id, no
    // number, nothing after ".tmp", or are the lock file.
    const QStringList kept{make(".tmp" + std::to_string(getpid())), make(".tmpold"), make(".tmp"),
                           make(".lock")};
    std::ofstream(supportDir() + "/other.json.tmp" + std::to_string(gone)) << "{}";

    Settings s(path);
    const QStringList left = QDir(QString::fromStdString(supportDir())).entryList(QDir::Files);
    EXPECT_FALSE(left.contains(stale)) << left.join(", ").toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(left.contains(name)) << name.toStdString();
    EXPECT_TRUE(left.contains("other.json.tmp" + QString::number(gone))) << "another file's are left alone";
}

TEST_F(SettingsTest, PendingChangesAreWrittenWhenTheStoreCloses) {
    const std::string path = supportDir() + "/closing.json";
    LockFileHeld lock(path);
    std::thread releaser;
    {
        Settings s(path);
        s.setString("last", "word");
        // Another thread has to release the lock, because this one is about to block in the
        // store's destructor.
        releaser = std::thread([&lock]() {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            lock.release();
        });
    } // the destructor waits for the lock and the write
    // The thread uses the lock by reference, so it must end before the lock goes out of scope.
    releaser.join();
    EXPECT_EQ(fileJson(path), (Json{{"last", "word"}}));
}
