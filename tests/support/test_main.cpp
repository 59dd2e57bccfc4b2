#include "helpers/password_hash.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName("quorbelpos-tests");
    QApplication::setApplicationName("quorbelpos-tests");
    PasswordHash::setFastProfile(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
