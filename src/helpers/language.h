#pragma once

#include <QCoro/QCoroTask>

#include <string>
#include <string_view>

// The two-language word table of the sales screen and its parts. A screen asks
// for a word by its key and gets it in the chosen language, or the key itself
// when the table has no such word. Only the words change with the language:
// layouts stay left to right.
class Language {
public:
    explicit Language(std::string code = "en") : m_code(std::move(code)) {}

    // "en" or "ar".
    const std::string& code() const { return m_code; }

    std::string getWord(std::string_view key) const;

    // The language the setting "language" chooses: "Arabic" gives Arabic,
    // anything else (and no value) English.
    static QCoro::Task<Language> loadLanguage();
    // Writes the language name ("English" or "Arabic"); the caller reloads.
    static QCoro::Task<void> saveLanguage(std::string name);

    // Number of words in the table (the same keys in both languages).
    static int wordCount();

private:
    std::string m_code;
};

// The language in use in this window (set at start, replaced by the language
// toggle of the sales screen).
Language& currentLanguage();
