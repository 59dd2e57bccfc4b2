#include "helpers/installation.h"
#include "pos_test.h"

#include <fstream>

#include <sys/stat.h>

class InstallationTest : public PosTest {};

// The file holds the shop key and the default password: once read, only its
// owner may read it, whatever mode it was copied with.
TEST_F(InstallationTest, TheFileIsMadeOwnerOnlyWhenRead) {
    const std::string path = supportDir() + "/installation.json";
    std::ofstream(path) << R"({"default_password":"135790","notification_key":"shop-key"})";
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);

    EXPECT_EQ(Installation::notificationKey(), "shop-key");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(Installation::defaultPassword(), "135790") << "still read by its owner";
}
