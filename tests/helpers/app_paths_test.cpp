/*
 * Checks which data folder AppPaths picks, the mode it leaves the folder with and what it logs
 * about it. Each case points the environment at a folder of its own, prepares that folder or
 * leaves it missing, then drops the fixture's override so that the real lookup runs.
 */
#include "helpers/app_paths.h"
#include "pos_test.h"

#include <QDir>
#include <QStandardPaths>

#include <optional>

#include <sys/stat.h>

namespace {

// Sets an environment variable for the scope and puts the old value back.
class ScopedVariable {
public:
    // The old value is read in the initialiser list, before the body changes the variable. An
    // empty optional means it was not set, which differs from set but empty.
    ScopedVariable(const char* name, const std::optional<std::string>& value)
        : m_name(name), m_was(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt) {
        if (value)
            qputenv(name, QByteArray::fromStdString(*value));
        else
            qunsetenv(name);
    }
    ~ScopedVariable() {
        if (m_was)
            qputenv(m_name, *m_was);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers here pass
    // literals.
    const char* m_name;
    std::optional<QByteArray> m_was;
};

// The mask drops the file type bits. A folder that cannot be read gives 0, which no case expects,
// so a missing folder fails the check.
mode_t folderMode(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

} // namespace

class AppPathsTest : public PosTest {
protected:
    void TearDown() override {
        // Back to the fixture's own folder before it goes.
        AppPaths::setSupportDirOverride(supportDir());
        PosTest::TearDown();
    }
};

TEST_F(AppPathsTest, TheDataFolderIsItsOwnersUnlessTheUserNamedAnExistingOne) {
    struct Case {
        const char* what;
        bool named;                  // by QUORBELPOS_HOME, else the default folder
        std::optional<mode_t> there; // the folder's mode before the start; none: missing
        mode_t after;
        const char* line; // the console line about it ({} for the path), or none
    };
    // The 0750 case shows that access for the group alone already counts as open.
    const Case cases[] = {
        {"new default", false, std::nullopt, 0700, nullptr},
        {"new named", true, std::nullopt, 0700, nullptr},
        {"existing default 0755", false, 0755, 0700,
         "🔒 The data folder was open to others (mode 0755) and is now its owner's only (mode 0700): {}"},
        {"existing default 0750", false, 0750, 0700,
         "🔒 The data folder was open to others (mode 0750) and is now its owner's only (mode 0700): {}"},
        {"existing default 0700", false, 0700, 0700, nullptr},
        {"existing named 0755", true, 0755, 0755,
         "⚠️ The data folder named by QUORBELPOS_HOME is open to others (mode 0755); it is left as it is: "
         "{}"},
        {"existing named 0700", true, 0700, 0700, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string root = supportDir() + "/case" + std::to_string(n++);
        // Moves Qt's default data location under the case's root, so the test never changes the
        // mode of the user's real folder; the prefix check below stops the test if that fails.
        const ScopedVariable xdg("XDG_DATA_HOME", root + "/share");
        const ScopedVariable home("QUORBELPOS_HOME",
                                  c.named ? std::optional(root + "/shop/data") : std::nullopt);
        const std::string folder =
            c.named ? root + "/shop/data"
                    : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
        ASSERT_EQ(folder.rfind(root, 0), 0u) << folder;
        if (c.there) {
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
            // The mode is set apart from the creation because the umask limits what mkpath gives.
            ASSERT_EQ(::chmod(folder.c_str(), *c.there), 0);
        }

        AppPaths::clearSupportDirOverride();
        LogCapture log;
        EXPECT_EQ(AppPaths::supportDir(), folder);
        EXPECT_EQ(folderMode(folder), c.after);
        std::vector<std::string> expected;
        if (c.line) {
            std::string line = c.line;
            // A line without the {} mark would make replace throw, so each non-null line in the
            // table needs one.
            line.replace(line.find("{}"), 2, folder);
            expected.push_back(line);
        }
        EXPECT_EQ(log.lines(), expected);

        // Looked up once: a second call neither checks nor says it again.
        log.clear();
        EXPECT_EQ(AppPaths::supportDir(), folder);
        EXPECT_EQ(log.lines(), std::vector<std::string>{});
    }
}
