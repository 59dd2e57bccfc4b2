#pragma once

#include "helpers/clock.h"
#include "helpers/wait_for.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Runs a task to completion on the event loop and gives its result (or throws
// what it threw).
template <typename T> T runTask(QCoro::Task<T>&& task) {
    return TaskRunner::waitFor(std::move(task));
}

// Collects the console lines written while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::string>& lines() const { return m_lines; }
    bool contains(const std::string& fragment) const;
    std::string all() const;
    void clear() { m_lines.clear(); }

private:
    int m_id;
    std::vector<std::string> m_lines;
};

// A clock that stands still until a test moves it.
class FakeClock : public Clock {
public:
    explicit FakeClock(DateTime start) : m_now(start) {}
    DateTime now() const override { return m_now; }
    void set(DateTime value) { m_now = value; }
    void advanceMicros(long long micros) { m_now = m_now.addMicros(micros); }

private:
    DateTime m_now;
};

// Overwrites `size` bytes of a file from `offset` with noise from a fixed
// seed, as a failing disk or a stray write would.
void overwriteWithNoise(const std::string& path, long long offset, long long size);

// Every test gets a fresh application-support folder (settings, key file,
// database), and the system clock back at the end.
class PosTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string supportDir() const;

    std::unique_ptr<QTemporaryDir> m_dir;
};
