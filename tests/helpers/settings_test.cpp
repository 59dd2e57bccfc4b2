#include "helpers/password_hash.h"
#include "helpers/secret_box.h"
#include "helpers/settings.h"
#include "pos_test.h"

#include <QFile>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class SettingsTest : public PosTest {};

TEST_F(SettingsTest, KindsSurviveARestart) {
    auto& s = Settings::instance();
    s.setString("text", "قطر");
    s.setBool("flag", true);
    s.setInt("count", 7);
    s.setDouble("offsetX", 1000.0);
    s.setStringList("list", {"a", "b"});

    Settings reopened(s.filePath());
    EXPECT_EQ(reopened.getString("text"), "قطر");
    EXPECT_EQ(reopened.getBool("flag"), true);
    EXPECT_EQ(reopened.getInt("count"), 7);
    EXPECT_EQ(reopened.getDouble("offsetX"), 1000.0);
    EXPECT_FALSE(reopened.getInt("offsetX").has_value()) << "a real stays a real";
    EXPECT_EQ(reopened.getStringList("list"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(reopened.getString("missing", "fallback"), "fallback");

    reopened.remove("count");
    EXPECT_FALSE(Settings(s.filePath()).contains("count"));
}

TEST_F(SettingsTest, AnotherProcessSeesAWrite) {
    auto& s = Settings::instance();
    s.setString("shared", "before");
    EXPECT_EQ(s.getString("shared"), "before");
    const std::string path = s.filePath();
    const pid_t child = fork();
    if (child == 0) {
        Settings other(path);
        other.setString("shared", "after-from-child");
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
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
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    // The same number as another kind is a change.
    s.setDouble("n", 2.0);
    s.setInt("n", 2);
    EXPECT_EQ(s.getInt("n"), 2);
}

TEST_F(SettingsTest, SealedSecretsRoundTripUnderAPrivateKeyFile) {
    LogCapture log;
    auto& s = Settings::instance();
    s.setSealed("serverPassword", "p@ss+word&secret");
    EXPECT_EQ(s.getSealed("serverPassword"), "p@ss+word&secret");

    struct stat st {};
    ASSERT_EQ(stat(SecretBox::keyFilePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600);

    QFile file(QString::fromStdString(s.filePath()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("p@ss+word"));
    EXPECT_TRUE(s.getString("serverPassword")->rfind("sb1:", 0) == 0);
    EXPECT_FALSE(log.contains("p@ss+word"));
}

TEST_F(SettingsTest, AValueSealedUnderAnotherKeyCountsAsAbsent) {
    auto& s = Settings::instance();
    s.setSealed("token", "bearer-token-value");
    // Another installation: a new key file.
    ASSERT_EQ(unlink(SecretBox::keyFilePath().c_str()), 0);
    LogCapture log;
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
    EXPECT_FALSE(s.matchesHashed("deleteDataPassword", "135790"));
}
