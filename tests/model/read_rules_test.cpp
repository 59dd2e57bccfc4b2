/*
 * Pins down ReadRules, a shared set of ways to read one JSON value, by running many rules over the
 * same inputs and comparing what each gives. outcomeOf runs a rule and turns its result or its
 * JsonKindError into text, so rules with different return types fit the columns of one table;
 * holding builds the object that a rule reads under "v". The tables show where neighbouring rules
 * part: on spellings, on missing or null keys, on wrong kinds. Plain tests cover text forms,
 * absence, fallbacks and the date writer.
 */
#include "model/read_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace {

// What a rule gave, as one comparable text: the number's shortest form, "none"
// for an empty optional, "throws" for a JsonKindError.
template <typename T> std::string outcomeOf(const std::function<T()>& rule) {
    // Only JsonKindError turns into "throws"; another exception leaves this function and fails the
    // test, so the tables also fix the exception type.
    try {
        const T value = rule();
        // The branch is chosen at compile time because the others would not compile for every T.
        // bool needs its own branch before the last one, which would print true as 1.0.
        if constexpr (std::is_same_v<T, std::optional<double>> ||
                      std::is_same_v<T, std::optional<long long>>) {
            if (!value)
                return "none";
            // Whole numbers go through double as well, so an expected 42 is spelled "42.0", and
            // integers beyond 2^53 may lose digits.
            return JsonUtil::numberText(static_cast<double>(*value));
        } else if constexpr (std::is_same_v<T, bool>) {
            return value ? "true" : "false";
        } else if constexpr (std::is_same_v<T, std::optional<bool>>) {
            return value ? (*value ? "true" : "false") : "none";
        } else if constexpr (std::is_same_v<T, std::optional<DateTime>>) {
            return value ? value->toIso8601() : "none";
        } else if constexpr (std::is_same_v<T, DateTime>) {
            return value.toIso8601();
        } else {
            return JsonUtil::numberText(static_cast<double>(value));
        }
    } catch (const JsonKindError&) {
        return "throws";
    }
}

// An object holding the value under "v", or an empty object when the value is absent.
Json holding(const std::optional<Json>& value) {
    // A stored null is Json(nullptr), which is a value and so keeps its key; only nullopt leaves
    // the key out.
    Json object = Json::object();
    if (value)
        object["v"] = *value;
    return object;
}

} // namespace

// The four readers of numbers in text, side by side: which spellings each
// accepts is what tells them apart.
struct NumberTextCase {
    // Each expected text is what outcomeOf prints, "none" where the reader gives an empty
    // optional. These readers take bare text, and no row expects one of them to throw.
    const char* text;
    const char* wholeNumber;
    const char* trimmedWholeNumber;
    const char* textFormNumber;
    const char* lenientNumber;
};

class NumberTextRules : public ::testing::TestWithParam<NumberTextCase> {};

TEST_P(NumberTextRules, AcceptOnlyTheirOwnSpellings) {
    const NumberTextCase& c = GetParam();
    const std::string_view text = c.text;
    using Whole = std::optional<long long>;
    using Real = std::optional<double>;
    EXPECT_EQ(outcomeOf<Whole>([text] { return ReadRules::wholeNumber(text); }), c.wholeNumber);
    EXPECT_EQ(outcomeOf<Whole>([text] { return ReadRules::trimmedWholeNumber(text); }), c.trimmedWholeNumber);
    EXPECT_EQ(outcomeOf<Real>([text] { return ReadRules::textFormNumber(text); }), c.textFormNumber);
    EXPECT_EQ(outcomeOf<Real>([text] { return ReadRules::lenientNumber(text); }), c.lenientNumber);
}

// wholeNumber refuses blanks around the digits. A form feed counts as a blank for
// trimmedWholeNumber and textFormNumber but not for lenientNumber. "+-42" is -42 to the two
// whole-number readers and nothing to the others. lenientNumber takes inf and nan in lower case
// but refuses what a double can't hold: 1e999 is none, where textFormNumber gives Infinity, and
// 1e-999 is none instead of 0.0. 9223372036854775808 is one above the largest long long, so only
// the two real-number readers take it.
INSTANTIATE_TEST_SUITE_P(Spellings, NumberTextRules,
                         ::testing::Values(
                             // text, whole, trimmed whole, text-form number, lenient number
                             NumberTextCase{"42", "42.0", "42.0", "42.0", "42.0"},
                             NumberTextCase{"-42", "-42.0", "-42.0", "-42.0", "-42.0"},
                             NumberTextCase{"+42", "42.0", "42.0", "42.0", "42.0"},
                             NumberTextCase{"+-42", "-42.0", "-42.0", "none", "none"},
                             NumberTextCase{" 42 ", "none", "42.0", "42.0", "42.0"},
                             NumberTextCase{"\f42", "none", "42.0", "42.0", "none"},
                             NumberTextCase{"4.5", "none", "none", "4.5", "4.5"},
                             NumberTextCase{".5", "none", "none", "0.5", "0.5"},
                             NumberTextCase{"5.", "none", "none", "5.0", "5.0"},
                             NumberTextCase{"1e3", "none", "none", "1000.0", "1000.0"},
                             NumberTextCase{"1e", "none", "none", "none", "none"},
                             NumberTextCase{"Infinity", "none", "none", "Infinity", "Infinity"},
                             NumberTextCase{"-Infinity", "none", "none", "-Infinity", "-Infinity"},
                             NumberTextCase{"NaN", "none", "none", "NaN", "NaN"},
                             NumberTextCase{"inf", "none", "none", "none", "Infinity"},
                             NumberTextCase{"nan", "none", "none", "none", "NaN"},
                             NumberTextCase{"1e999", "none", "none", "Infinity", "none"},
                             NumberTextCase{"-1e999", "none", "none", "-Infinity", "none"},
                             NumberTextCase{"1e-999", "none", "none", "0.0", "none"},
                             NumberTextCase{"9223372036854775808", "none", "none", "9.223372036854776e+18",
                                            "9.223372036854776e+18"},
                             NumberTextCase{"0x10", "none", "none", "none", "none"},
                             NumberTextCase{"1,000", "none", "none", "none", "none"},
                             NumberTextCase{"4 2", "none", "none", "none", "none"},
                             NumberTextCase{"", "none", "none", "none", "none"},
                             NumberTextCase{"  ", "none", "none", "none", "none"}));

// The rules that read a key's value as a number, over the same values.
struct KeyNumberCase {
    std::optional<Json> value; // nullopt: the key is missing
    const char* requireWholeNumber;
    const char* requireLenientNumber;
    // Holds the result of requireTextFormNumber, which reads a key, not of the textFormNumber that
    // takes bare text.
    const char* textFormNumber;
    const char* optTextFormNumber;
    const char* textFormNumberOrNone;
    const char* wholeNumberOrZero;
    const char* numberOrZero;
    const char* lenientNumberOrNone;
};

class KeyNumberRules : public ::testing::TestWithParam<KeyNumberCase> {};

TEST_P(KeyNumberRules, ReadTheValueTheirWay) {
    const KeyNumberCase& c = GetParam();
    const Json o = holding(c.value);
    using Real = std::optional<double>;
    EXPECT_EQ(outcomeOf<long long>([&o] { return ReadRules::requireWholeNumber(o, "v"); }),
              c.requireWholeNumber);
    EXPECT_EQ(outcomeOf<double>([&o] { return ReadRules::requireLenientNumber(o, "v"); }),
              c.requireLenientNumber);
    EXPECT_EQ(outcomeOf<double>([&o] { return ReadRules::requireTextFormNumber(o, "v"); }), c.textFormNumber);
    EXPECT_EQ(outcomeOf<Real>([&o] { return ReadRules::optTextFormNumber(o, "v"); }), c.optTextFormNumber);
    EXPECT_EQ(outcomeOf<Real>([&o] { return ReadRules::textFormNumberOrNone(o, "v"); }),
              c.textFormNumberOrNone);
    EXPECT_EQ(outcomeOf<long long>([&o] { return ReadRules::wholeNumberOrZero(o, "v"); }),
              c.wholeNumberOrZero);
    EXPECT_EQ(outcomeOf<double>([&o] { return ReadRules::numberOrZero(o, "v"); }), c.numberOrZero);
    EXPECT_EQ(outcomeOf<Real>([&o] { return ReadRules::lenientNumberOrNone(o, "v"); }),
              c.lenientNumberOrNone);
}

// requireWholeNumber and wholeNumberOrZero accept the same values, 7 and "7", and differ only in
// throwing or giving 0. optTextFormNumber lets null and a missing key pass as none but still
// throws on "abc"; textFormNumberOrNone gives none for both. numberOrZero takes JSON numbers
// alone: null is 0, yet the text "7" throws. "1e999" is Infinity for the text-form rules, too
// large for the lenient ones and no whole number.
INSTANTIATE_TEST_SUITE_P(
    Values, KeyNumberRules,
    ::testing::Values(
        // value, require whole, require lenient, text form, opt text form, text form or none, whole or 0,
        // number or 0, lenient or none
        KeyNumberCase{Json(7), "7.0", "7.0", "7.0", "7.0", "7.0", "7.0", "7.0", "7.0"},
        KeyNumberCase{Json("7"), "7.0", "7.0", "7.0", "7.0", "7.0", "7.0", "throws", "7.0"},
        KeyNumberCase{Json(" 7"), "throws", "7.0", "7.0", "7.0", "7.0", "0.0", "throws", "7.0"},
        KeyNumberCase{Json(7.0), "throws", "7.0", "7.0", "7.0", "7.0", "0.0", "7.0", "7.0"},
        KeyNumberCase{Json(7.5), "throws", "7.5", "7.5", "7.5", "7.5", "0.0", "7.5", "7.5"},
        KeyNumberCase{Json("7.5"), "throws", "7.5", "7.5", "7.5", "7.5", "0.0", "throws", "7.5"},
        KeyNumberCase{Json("1e999"), "throws", "throws", "Infinity", "Infinity", "Infinity", "0.0", "throws",
                      "none"},
        KeyNumberCase{Json("abc"), "throws", "throws", "throws", "throws", "none", "0.0", "throws", "none"},
        KeyNumberCase{Json(true), "throws", "throws", "throws", "throws", "none", "0.0", "throws", "none"},
        KeyNumberCase{Json(nullptr), "throws", "throws", "throws", "none", "none", "0.0", "0.0", "none"},
        KeyNumberCase{std::nullopt, "throws", "throws", "throws", "none", "none", "0.0", "0.0", "none"},
        // Beyond 64 signed bits: no whole number, never one wrapped round to -1.
        KeyNumberCase{Json(18446744073709551615ULL), "throws", "1.8446744073709552e+19",
                      "1.8446744073709552e+19", "1.8446744073709552e+19", "1.8446744073709552e+19", "0.0",
                      "1.8446744073709552e+19", "1.8446744073709552e+19"}));

TEST(WholeNumberOf, TakesAnIntegerOrItsDecimalTextAndNothingElse) {
    struct Case {
        Json value;
        std::optional<long long> expected;
    };
    // 9223372036854775807 is the largest long long and passes; one more, as text, gives nothing
    // instead of a clamped value. 7.0 is refused although it equals 7, since the kind decides and
    // not the value.
    const Case cases[] = {
        {Json(7), 7},
        {Json(-7), -7},
        {Json("7"), 7},
        {Json("+7"), 7},
        {Json(9223372036854775807LL), 9223372036854775807LL},
        {Json(18446744073709551615ULL), std::nullopt},
        {Json("9223372036854775808"), std::nullopt},
        {Json(7.0), std::nullopt},
        {Json(" 7"), std::nullopt},
        {Json(""), std::nullopt},
        {Json(true), std::nullopt},
        {Json(nullptr), std::nullopt},
        {Json::array({7}), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadRules::wholeNumberOf(c.value), c.expected) << c.value.dump();
}

TEST(TextForm, WritesEachKindOnceAndReadsBackAsTheSameNumber) {
    // A number keeps the kind it had, 5 against 5.0, so the text still tells an integer from a
    // real.
    EXPECT_EQ(ReadRules::textForm(Json::object({{"v", 5}}), "v"), "5");
    EXPECT_EQ(ReadRules::textForm(Json::object({{"v", 5.0}}), "v"), "5.0");
    EXPECT_EQ(ReadRules::textForm(Json::object({{"v", 0.1}}), "v"), "0.1");
    EXPECT_EQ(ReadRules::textForm(Json::object({{"v", "x"}}), "v"), "x");
    EXPECT_EQ(ReadRules::textForm(Json::object({{"v", false}}), "v"), "false");
    EXPECT_EQ(ReadRules::textForm(Json::object({{"v", nullptr}}), "v"), "null");
    // A missing key, a stored null and a null pointer give the same text, so a caller can't tell
    // them apart afterwards.
    EXPECT_EQ(ReadRules::textForm(Json::object(), "v"), "null");
    EXPECT_EQ(ReadRules::textForm(Json::parse(R"({"v":[1,{"a":2.0}]})"), "v"), R"([1,{"a":2.0}])");
    EXPECT_EQ(ReadRules::textForm(nullptr), "null");

    // A plain JSON dump would give null for an infinity, which could not be read back; textForm
    // writes a spelling that textFormNumber accepts. The number needs a name in the loop because
    // textForm takes a pointer to it.
    for (const double value : {0.1, 5.0, -3.25, std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity()}) {
        const Json number(value);
        EXPECT_EQ(ReadRules::textFormNumber(ReadRules::textForm(&number)), value) << value;
    }
    // NaN stands apart from the loop because it is not equal to itself. value_or(0) makes an empty
    // result fail too, as 0 is no NaN.
    const Json nan(std::nan(""));
    EXPECT_EQ(ReadRules::textForm(&nan), "NaN");
    EXPECT_TRUE(std::isnan(ReadRules::textFormNumber(ReadRules::textForm(&nan)).value_or(0)));
}

TEST(PresentOrAbsent, NullCountsAsAbsentAndOnlyOneRuleRefusesANonObject) {
    // 0 and empty text are values and count as present; null and a missing key do not.
    const Json o = Json::parse(R"({"n":null,"z":0,"e":""})");
    EXPECT_EQ(ReadRules::present(o, "n"), nullptr);
    EXPECT_EQ(ReadRules::present(o, "missing"), nullptr);
    ASSERT_NE(ReadRules::present(o, "z"), nullptr);
    EXPECT_EQ(*ReadRules::present(o, "e"), "");
    EXPECT_EQ(ReadRules::presentIfObject(o, "n"), nullptr);
    EXPECT_EQ(*ReadRules::presentIfObject(o, "z"), 0);

    const Json list = Json::array({1});
    // On a list, present and require throw, while presentIfObject and optInt answer as if the key
    // were absent.
    EXPECT_THROW(ReadRules::present(list, "z"), JsonKindError);
    EXPECT_EQ(ReadRules::presentIfObject(list, "z"), nullptr);
    EXPECT_FALSE(ReadRules::optInt(list, "z").has_value());
    EXPECT_THROW(ReadRules::require(list, "z"), JsonKindError);

    // Unlike present, valueOrNull and require keep a stored null.
    EXPECT_TRUE(ReadRules::valueOrNull(o, "n").is_null());
    EXPECT_TRUE(ReadRules::valueOrNull(o, "missing").is_null());
    EXPECT_EQ(ReadRules::valueOrNull(o, "z"), 0);
    EXPECT_TRUE(ReadRules::require(o, "n").is_null());
}

TEST(StrictReaders, RejectAbsentAndWrongKinds) {
    const Json o = Json::parse(R"({"i":1,"d":1.5,"s":"x","n":null,"flag1":1,"flag2":true,"flag3":1.0})");
    EXPECT_EQ(ReadRules::requireInt(o, "i"), 1);
    // requireInt refuses 1.5 instead of cutting it, while requireNumber below widens the integer 1
    // to 1.0.
    EXPECT_THROW(ReadRules::requireInt(o, "d"), JsonKindError);
    EXPECT_THROW(ReadRules::requireInt(o, "missing"), JsonKindError);
    EXPECT_THROW(ReadRules::requireString(o, "i"), JsonKindError);
    EXPECT_EQ(ReadRules::requireNumber(o, "i"), 1.0);
    EXPECT_FALSE(ReadRules::optInt(o, "n").has_value());
    // Optional covers a missing or null key only; a value of the wrong kind still throws.
    EXPECT_THROW(ReadRules::optString(o, "i"), JsonKindError);
    EXPECT_TRUE(ReadRules::flag(o, "flag1"));
    EXPECT_FALSE(ReadRules::flag(o, "flag2"));
    EXPECT_TRUE(ReadRules::flag(o, "flag3"));
}

TEST(KindReaders, FallBackOnlyWhenAbsent) {
    const Json o = Json::parse(R"({"i":3,"s":"x","n":null,"o":{"a":1},"l":[{"a":1},{"b":2}],"bad":[1]})");
    // The fallback is used for null and missing keys; a wrong kind throws, so bad input can't pass
    // as the default of 9 or Unknown.
    EXPECT_EQ(ReadRules::intOr(o, "n", 9), 9);
    EXPECT_EQ(ReadRules::intOr(o, "i", 9), 3);
    EXPECT_THROW(ReadRules::intOr(o, "s", 9), JsonKindError);
    EXPECT_EQ(ReadRules::textOr(o, "missing", "Unknown"), "Unknown");
    EXPECT_THROW(ReadRules::textOr(o, "i", "Unknown"), JsonKindError);
    EXPECT_EQ(ReadRules::textOrEmpty(o, "n"), "");
    EXPECT_THROW(ReadRules::textOrEmpty(o, "i"), JsonKindError);
    EXPECT_EQ(ReadRules::optObject(o, "o")->dump(), R"({"a":1})");
    EXPECT_THROW(ReadRules::optObject(o, "l"), JsonKindError);
    // A null list reads as empty, but each element has to be an object, so [1] is refused, and a
    // single object is not taken as a list of one.
    EXPECT_EQ(ReadRules::objectList(o, "l").size(), 2u);
    EXPECT_TRUE(ReadRules::objectList(o, "n").empty());
    EXPECT_THROW(ReadRules::objectList(o, "bad"), JsonKindError);
    EXPECT_THROW(ReadRules::objectList(o, "o"), JsonKindError);
}

// Three readings of a flag: the number 1, a JSON boolean, a boolean for a column.
struct FlagReadingCase {
    std::optional<Json> value;
    const char* flag;
    const char* optBool;
    const char* booleanColumn;
};

class FlagReadingRules : public ::testing::TestWithParam<FlagReadingCase> {};

TEST_P(FlagReadingRules, TellTheirKindsApart) {
    const FlagReadingCase& c = GetParam();
    const Json o = holding(c.value);
    EXPECT_EQ(outcomeOf<bool>([&o] { return ReadRules::flag(o, "v"); }), c.flag);
    EXPECT_EQ(outcomeOf<std::optional<bool>>([&o] { return ReadRules::optBool(o, "v"); }), c.optBool);
    // booleanColumn gives an integer, so true shows as "1.0" and false as "0.0" here.
    EXPECT_EQ(outcomeOf<long long>([&o] { return ReadRules::booleanColumn(o, "v"); }), c.booleanColumn);
}

// flag throws on none of these rows and reads true as false, because it looks for the number 1;
// optBool and booleanColumn take JSON booleans and refuse that number. Those two part on null and
// a missing key, where optBool gives none and booleanColumn throws.
INSTANTIATE_TEST_SUITE_P(Values, FlagReadingRules,
                         ::testing::Values(FlagReadingCase{Json(1), "true", "throws", "throws"},
                                           FlagReadingCase{Json(1.0), "true", "throws", "throws"},
                                           FlagReadingCase{Json(2), "false", "throws", "throws"},
                                           FlagReadingCase{Json("1"), "false", "throws", "throws"},
                                           FlagReadingCase{Json(true), "false", "true", "1.0"},
                                           FlagReadingCase{Json(false), "false", "false", "0.0"},
                                           FlagReadingCase{Json(nullptr), "false", "none", "throws"},
                                           FlagReadingCase{std::nullopt, "false", "none", "throws"}));

// Dates: the strict readers refuse unreadable text, the forgiving one drops it.
struct DateReadingCase {
    std::optional<Json> value;
    const char* dateTime;
    const char* optDateTime;
    const char* dateTimeOrNone;
};

class DateReadingRules : public ::testing::TestWithParam<DateReadingCase> {};

TEST_P(DateReadingRules, ReadIsoTextOrRefuse) {
    const DateReadingCase& c = GetParam();
    const Json o = holding(c.value);
    EXPECT_EQ(outcomeOf<DateTime>([&o] { return ReadRules::dateTime(o, "v"); }), c.dateTime);
    EXPECT_EQ(outcomeOf<std::optional<DateTime>>([&o] { return ReadRules::optDateTime(o, "v"); }),
              c.optDateTime);
    EXPECT_EQ(outcomeOf<std::optional<DateTime>>([&o] { return ReadRules::dateTimeOrNone(o, "v"); }),
              c.dateTimeOrNone);
}

// The forgiving reader drops unreadable text, the empty one included, but a number such as
// 20240305 throws for it too, because that is the wrong kind and not a bad date. optDateTime gives
// none only for null and missing keys. A blank may stand for the T, and .5 is filled up to .500,
// with the Z kept.
INSTANTIATE_TEST_SUITE_P(
    Values, DateReadingRules,
    ::testing::Values(DateReadingCase{Json("2024-03-05T10:20:30"), "2024-03-05T10:20:30.000",
                                      "2024-03-05T10:20:30.000", "2024-03-05T10:20:30.000"},
                      DateReadingCase{Json("2024-03-05 10:20:30.5Z"), "2024-03-05T10:20:30.500Z",
                                      "2024-03-05T10:20:30.500Z", "2024-03-05T10:20:30.500Z"},
                      DateReadingCase{Json("not a date"), "throws", "throws", "none"},
                      DateReadingCase{Json(""), "throws", "throws", "none"},
                      DateReadingCase{Json(20240305), "throws", "throws", "throws"},
                      DateReadingCase{Json(nullptr), "throws", "none", "none"},
                      DateReadingCase{std::nullopt, "throws", "none", "none"}));

TEST(DateWriter, WritesIsoTextOrNull) {
    // An empty optional is written as null. A local time gets no Z, and its seconds are filled up
    // with .000 though no fraction was given.
    EXPECT_TRUE(ReadRules::dateOrNull(std::nullopt).is_null());
    EXPECT_EQ(ReadRules::dateOrNull(DateTime::fromLocal(2024, 3, 5, 10, 20, 30)), "2024-03-05T10:20:30.000");
}
