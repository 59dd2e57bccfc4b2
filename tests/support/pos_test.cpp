#include "pos_test.h"

#include "database/database_helper.h"
#include "helpers/app_paths.h"
#include "helpers/log.h"

LogCapture::LogCapture() {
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
    DatabaseHelper::instance().closeAllForTests();
    AppPaths::clearSupportDirOverride();
    Clock::setInstance(nullptr);
    m_dir.reset();
}

std::string PosTest::supportDir() const {
    return m_dir->path().toStdString();
}
