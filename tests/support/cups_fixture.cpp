/*
 * Starts the server after the base set-up and points printing at it; teardown undoes these steps
 * in reverse order.
 */
#include "cups_fixture.h"

#include "printing/raw_printer.h"

#include <string>

void CupsFixture::SetUp() {
    PosTest::SetUp();
    std::string whyNot;
    m_cups = PrivateCups::start(whyNot);
    if (!m_cups)
        GTEST_SKIP() << "no private CUPS server: " << whyNot;
    RawPrinter::setServer(m_cups->socketPath());
}

void CupsFixture::TearDown() {
    RawPrinter::setServer("");
    m_cups.reset();
    PosTest::TearDown();
}
