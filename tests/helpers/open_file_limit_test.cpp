/*
 * Lowers this process's soft open-file limit to half the hard one, expects the helper to bring it
 * back up, then restores the saved pair.
 */
#include "helpers/open_file_limit.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

TEST(OpenFileLimitTest, TheSoftLimitIsRaisedToTheHardOne) {
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    if (saved.rlim_max < 64)
        GTEST_SKIP() << "the hard limit leaves no room to lower the soft one";
    rlimit lowered = saved;
    // Only the soft value moves; an unprivileged process that lowered rlim_max could not raise it
    // again.
    lowered.rlim_cur = saved.rlim_max / 2;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);

    EXPECT_TRUE(OpenFileLimit::raiseToHard());
    rlimit now{};
    ::getrlimit(RLIMIT_NOFILE, &now);
    EXPECT_EQ(now.rlim_cur, saved.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &saved);
}
