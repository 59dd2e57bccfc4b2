/*
 * Isolates a test from the machine and from the test before it by pointing the support folder at a
 * temporary directory. TearDown lets go of the settings, databases, path override and clock before
 * it deletes that directory. LogCapture listens to the log for its own lifetime, and
 * overwriteWithNoise damages a file in place.
 */
#include "pos_test.h"

#include "database/database_helper.h"
#include "helpers/app_paths.h"
#include "helpers/log.h"
#include "helpers/settings.h"

#include <QFile>

#include <random>
#include <stdexcept>

LogCapture::LogCapture() {
    // The sink holds this object's address, so the destructor has to remove it before m_lines goes
    // away.
    m_id = Log::addSink([this](const std::string& line) { m_lines.push_back(line); });
}

LogCapture::~LogCapture() {
    Log::removeSink(m_id);
}

bool LogCapture::contains(const std::string& fragment) const {
    for (const auto& l : m_lines)
        if (l.find(fragment) != std::string::npos)
            return true;
    return false;
}

std::string LogCapture::all() const {
    std::string out;
    for (const auto& l : m_lines)
        out += l + "\n";
    return out;
}

void PosTest::SetUp() {
    m_dir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_dir->isValid());
    AppPaths::setSupportDirOverride(m_dir->path().toStdString());
}

void PosTest::TearDown() {
    // The folder goes next: the settings still being written land first.
    Settings::instance().flush();
    DatabaseHelper::instance().closeAllForTests();
    AppPaths::clearSupportDirOverride();
    Clock::setInstance(nullptr);
    m_dir.reset();
}

std::string PosTest::supportDir() const {
    return m_dir->path().toStdString();
}

void overwriteWithNoise(const std::string& path, long long offset, long long size) {
    QFile file(QString::fromStdString(path));
    // ReadWrite keeps the bytes outside the range, where WriteOnly alone would first cut the file
    // to nothing.
    if (!file.open(QIODevice::ReadWrite) || !file.seek(offset))
        throw std::runtime_error("cannot write into " + path);
    std::mt19937 noise(20240501);
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(noise());
    if (file.write(bytes) != size)
        throw std::runtime_error("short write into " + path);
}
