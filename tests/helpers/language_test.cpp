/*
 * Covers how the stored setting picks the words a Language answers with. The setting is read when
 * a Language is loaded, so a change reaches later loads and not an object already held.
 */
#include "helpers/language.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "pos_test.h"

#include <optional>

class LanguageTest : public PosTest {};

TEST_F(LanguageTest, TheSettingChoosesTheWords) {
    struct Case {
        std::optional<std::string> setting;
        std::string key;
        std::string expected;
    };
    // The setting is matched exactly: "arabic" and "Français" both get the English words.
    const Case cases[] = {
        {std::nullopt, "language_setting", "En"},
        {std::nullopt, "paid", "Pay Now"},
        {"English", "Waiter", "Staff"},
        {"Arabic", "paid", "ادفع الآن"},
        {"Arabic", "1", "١"},
        {"Arabic", "500", "٥٠٠"},
        {"Arabic", "language_setting", "Ar"},
        {"Arabic", "balanceNotAllowed", "لا نسمح بنقص الرصيد للعميل العابر."},
        {"arabic", "paid", "Pay Now"},
        {"Français", "change", "Change :"},
        // A key the table does not have shows itself, in both languages.
        {std::nullopt, ": ", ": "},
        {"Arabic", ": ", ": "},
        {"Arabic", "", ""},
    };
    for (const auto& c : cases) {
        // The cases share one Settings instance, so a case without a setting must remove what the
        // one before it stored.
        if (c.setting)
            Settings::instance().setString(SettingsKeys::language, *c.setting);
        else
            Settings::instance().remove(SettingsKeys::language);
        const Language language = runTask(Language::loadLanguage());
        EXPECT_EQ(language.getWord(c.key), c.expected) << c.setting.value_or("(unset)") << " / " << c.key;
    }
}

TEST_F(LanguageTest, SavingSwitchesTheNextLoadOnly) {
    Language before = runTask(Language::loadLanguage());
    runTask(Language::saveLanguage("Arabic"));
    EXPECT_EQ(Settings::instance().getString(SettingsKeys::language), "Arabic");
    EXPECT_EQ(before.getWord("Clear"), "Clear") << "a loaded language keeps its words";
    EXPECT_EQ(runTask(Language::loadLanguage()).getWord("Clear"), "مسح");
    runTask(Language::saveLanguage("English"));
    EXPECT_EQ(runTask(Language::loadLanguage()).code(), "en");
}

// A code given directly has no fallback to English, unlike an unknown setting. The word count is
// fixed here, so adding or removing a word means changing 59 too.
TEST_F(LanguageTest, AnUnknownCodeShowsKeys) {
    EXPECT_EQ(Language("fr").getWord("paid"), "paid");
    EXPECT_EQ(Language::wordCount(), 59);
}
