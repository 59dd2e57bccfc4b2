/*
 * Builds errors from raw driver texts and checks that what() gives the cleaned words while
 * rawText() and the number stay as they were passed in.
 */
#include "database/mssql/mssql_error.h"

#include <gtest/gtest.h>

namespace {

// A raw text and what must be left of it.
struct CleanCase {
    const char* raw;
    const char* cleaned;
};

class MSSQLErrorClean : public testing::TestWithParam<CleanCase> {};

TEST_P(MSSQLErrorClean, RemovesDriverAndServerPrefixesAndTrims) {
    // Number and state are the same for all cases, so only the text decides the result.
    const MSSQLError error(GetParam().raw, 2627, "23000");
    EXPECT_EQ(std::string(error.what()), GetParam().cleaned);
    EXPECT_EQ(error.rawText(), GetParam().raw);
    EXPECT_EQ(error.nativeError(), 2627);
}

// The cases cover blanks at both ends, a leading "Message:", repeated prefixes, and texts that
// clean to themselves or to nothing.
INSTANTIATE_TEST_SUITE_P(
    Texts, MSSQLErrorClean,
    testing::Values(
        CleanCase{"[Microsoft][ODBC Driver 18 for SQL Server][SQL Server]Invalid object name 'x'.",
                  "Invalid object name 'x'."},
        CleanCase{"  [unixODBC][FreeTDS][SQL Server]Violation of PRIMARY KEY constraint 'PK_brands'.  \n",
                  "Violation of PRIMARY KEY constraint 'PK_brands'."},
        CleanCase{"Message: [SQL Server]Login failed for user 'sa'.", "Login failed for user 'sa'."},
        // Every occurrence goes, not only a leading one.
        CleanCase{"[FreeTDS][SQL Server]first [FreeTDS][SQL Server]second", "first second"},
        // Other bracketed parts stay: only the named prefixes are removed.
        CleanCase{"[unixODBC][Driver Manager]Data source name not found",
                  "[Driver Manager]Data source name not found"},
        CleanCase{"plain text", "plain text"}, CleanCase{"   ", ""}));

} // namespace
