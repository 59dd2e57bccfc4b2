#pragma once

#include "pos_test.h"
#include "private_cups.h"

#include <memory>

// Tests that print through a private cupsd, a fresh one for each test (job
// ids count from 1, no job of another test is in its queues), stopped when
// the test ends. The raw-print layer is pointed at it meanwhile. Without a
// server the test skips with the reason.
class CupsFixture : public PosTest {
protected:
    void SetUp() override;
    void TearDown() override;

    PrivateCups& cups() { return *m_cups; }

private:
    std::unique_ptr<PrivateCups> m_cups;
};
