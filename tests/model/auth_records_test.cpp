/*
 * Checks how two records are read from JSON. AuthRequirements takes absent fields as empty but
 * refuses wrong kinds, while AuthResponse requires its three texts. Its fromMap throws
 * JsonKindError; its fromJson logs the failure and returns an empty record.
 */
#include "model/auth_requirements.h"
#include "model/auth_response.h"

#include "pos_test.h"

namespace {
TEST(AuthRequirements, AbsentTextsAreEmptyAndOtherKindsFail) {
    const AuthRequirements only = AuthRequirements::fromMap(Json{{"id", 3}});
    EXPECT_EQ(only.id, 3);
    EXPECT_EQ(only.networkUrl, "");
    EXPECT_EQ(only.clientId, "");
    EXPECT_EQ(only.clientSecret, "");
    const AuthRequirements full = AuthRequirements::fromMap(
        Json{{"network_url", "https://office.example"}, {"client_id", "7"}, {"client_secret", "s3"}});
    EXPECT_FALSE(full.id.has_value());
    EXPECT_EQ(full.clientSecret, "s3");
    // No conversion happens in either direction: a number is not taken for a text, nor "3" for an
    // id.
    for (const Json& bad : {Json{{"client_id", 7}}, Json{{"id", "3"}}, Json{{"network_url", true}}})
        EXPECT_THROW(AuthRequirements::fromMap(bad), JsonKindError) << bad.dump();
}

TEST(AuthResponse, RequiresItsTextsAndFromJsonFallsBackToAnEmptyRecord) {
    const Json full{{"id", 4}, {"username", "mona"}, {"password", "pw-secret"}, {"token", "tok-secret"}};
    EXPECT_EQ(AuthResponse::fromMap(full).id, 4);
    EXPECT_EQ(AuthResponse::fromJson(full).token, "tok-secret");
    for (const char* key : {"username", "password", "token"}) {
        Json missing = full;
        missing.erase(key);
        EXPECT_THROW(AuthResponse::fromMap(missing), JsonKindError);
        Json wrong = full;
        wrong[key] = 5;
        LogCapture log;
        const AuthResponse empty = AuthResponse::fromJson(wrong);
        EXPECT_FALSE(empty.id.has_value());
        EXPECT_EQ(empty.username, "");
        EXPECT_TRUE(log.contains("Error parsing JSON in AuthResponse: "));
        // Both the password and the token contain "secret", so whichever field is made wrong, at
        // least one secret remains in the input that a log quoting it would reveal.
        EXPECT_FALSE(log.contains("secret")) << log.all();
    }
}
} // namespace
