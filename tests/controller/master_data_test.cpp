#include "controller/master_data.h"
#include "model/expense_category_model.h"
#include "pos_test.h"

// How a SQL Server read's text becomes records: the stores answer "" for no
// rows, no connection and their own errors.
TEST(MasterDataText, EmptyMeansNoneOtherTextMustBeAList) {
    struct Case {
        const char* text;
        size_t records;
        const char* line; // none: no console line
    };
    const Case cases[] = {
        {"", 0, nullptr},
        {"[]", 0, nullptr},
        {R"([{"id": 1, "name": "Utilities"}])", 1, nullptr},
        {R"({"id": 1})", 0, "❌ Error parsing warranty JSON: expected a list, got object"},
        {"not json", 0, "❌ Error parsing warranty JSON: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture log;
        EXPECT_EQ(MasterData::fromText(c.text, &ExpenseCategory::fromJson, "❌ Error parsing warranty JSON: ")
                      .size(),
                  c.records);
        if (c.line)
            EXPECT_TRUE(log.contains(c.line)) << log.all();
        else
            EXPECT_TRUE(log.lines().empty()) << log.all();
    }
    // An element that is no object, or that the reader rejects, reaches the caller.
    EXPECT_THROW(MasterData::fromText("[1]", &ExpenseCategory::fromJson), JsonKindError);
    EXPECT_THROW(MasterData::fromText(R"([{"id": [1]}])", &ExpenseCategory::fromJson), std::exception);
}

TEST(MasterDataText, DeeplyNestedTextIsRefusedLikeMalformedText) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    LogCapture log;
    EXPECT_TRUE(
        MasterData::fromText(deep, &ExpenseCategory::fromJson, "❌ Error parsing warranty JSON: ").empty());
    EXPECT_TRUE(log.contains("❌ Error parsing warranty JSON: [json.exception.parse_error.101]")) << log.all();
}
