/*
 * Checks how PasswordGate::matches decides whether a typed entry opens a setting. A password saved
 * through Settings::setHashed rules alone, and the installation default counts only while nothing
 * is saved under that key. The tests work on the Settings singleton, and several rely on starting
 * without a saved admin password.
 */
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "pos_test.h"
#include "state/access/password_gate.h"

#include <fstream>
#include <optional>

namespace {
constexpr const char* key = SettingsKeys::adminSettingPassword;

// Passing {} as the fallback leaves the gate to take the default from installation.json; a
// callback takes the place of that file.
bool opens(const std::string& entry, PasswordGate::DefaultPassword fallback) {
    return runTask(PasswordGate::matches(key, entry, nullptr, std::move(fallback)));
}
std::optional<std::string> installationDefault() {
    return "246810";
}
} // namespace

using PasswordGateTest = PosTest;

// Saved states (none, a password, an empty one) against the entries a user
// may type: only the exact text opens, and a saved password replaces the
// installation's default.
TEST_F(PasswordGateTest, OnlyTheExactEntryOfTheRulingPasswordOpens) {
    struct Case {
        // Unset and "" differ: unset lets the default 246810 rule, while a saved "" is a password
        // of its own that only an empty entry opens.
        std::optional<std::string> saved;
        std::string entry;
        bool opens;
    };
    const std::vector<Case> cases{
        {std::nullopt, "246810", true},
        {std::nullopt, " 246810", false},
        {std::nullopt, "246810 ", false},
        {std::nullopt, "", false},
        {std::nullopt, "2468", false},
        {"Secret9", "Secret9", true},
        {"Secret9", "secret9", false},
        {"Secret9", "SECRET9", false},
        {"Secret9", " Secret9", false},
        {"Secret9", "Secret9 ", false},
        {"Secret9", "", false},
        {"Secret9", "246810", false},
        {"", "", true},
        {"", " ", false},
        {"", "246810", false},
        {" padded ", " padded ", true},
        {" padded ", "padded", false},
    };
    Settings& settings = Settings::instance();
    for (const Case& c : cases) {
        // Clears the hash of the previous case, so that an unset case really meets an empty key
        // wherever it stands in the table.
        settings.remove(key);
        if (c.saved)
            settings.setHashed(key, *c.saved);
        EXPECT_EQ(opens(c.entry, installationDefault), c.opens)
            << "saved " << (c.saved ? "\"" + *c.saved + "\"" : "nothing") << ", entry \"" << c.entry << "\"";
    }
    // Reads what the last case of the table stored, so that case has to stay the one that saves "
    // padded ".
    EXPECT_NE(settings.getString(key).value_or(""), " padded ") << "kept as a hash";
}

TEST_F(PasswordGateTest, WithoutAnInstallationDefaultNoEntryOpensUntilAPasswordIsSaved) {
    // A callback that reports no default, which is not the same as passing {}.
    const auto none = [] { return std::optional<std::string>(); };
    for (const char* entry : {"", "246810", "000000"})
        EXPECT_FALSE(opens(entry, none)) << entry;
    Settings::instance().setHashed(key, "");
    EXPECT_TRUE(opens("", none));
}

TEST_F(PasswordGateTest, TheInstallationFileGivesTheDefault) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the gate reads it.
    std::ofstream(supportDir() + "/installation.json") << R"({"default_password": "135790"})";
    EXPECT_TRUE(opens("135790", {}));
    EXPECT_FALSE(opens("246810", {}));
}

TEST_F(PasswordGateTest, EachSettingGuardsOnItsOwn) {
    Settings::instance().setHashed(SettingsKeys::deleteDataPassword, "del");
    EXPECT_TRUE(runTask(
        PasswordGate::matches(SettingsKeys::deleteDataPassword, "del", nullptr, installationDefault)));
    // "del" is saved under the other key only, so the admin setting still follows the default.
    EXPECT_FALSE(opens("del", installationDefault));
    EXPECT_TRUE(opens("246810", installationDefault));
}
