/*
 * Runs RawPrinter against a private CUPS server with three queues: a default one, a second that
 * accepts jobs and a paused one. The tests list the queues, open one by name and print bytes to
 * it, then compare what the server captured. Failures are expected as results with an error text,
 * either when opening or when printing.
 */
#include "byte_text.h"
#include "cups_fixture.h"
#include "printing/raw_printer.h"

#include <algorithm>

using namespace std::chrono_literals;

class RawPrinterTest : public CupsFixture {};

TEST_F(RawPrinterTest, ListsTheQueuesWithDriverDefaultAndAvailability) {
    const auto printers = runTask(RawPrinter::list());
    // Returns a pointer into the list above, or null for a missing queue; the ASSERT_TRUE below
    // must come before the pointers are used.
    auto find = [&](const std::string& name) {
        auto it =
            std::find_if(printers.begin(), printers.end(), [&](const auto& p) { return p.name == name; });
        return it == printers.end() ? nullptr : &*it;
    };
    ASSERT_EQ(printers.size(), 3u);
    const auto* receipt = find(PrivateCups::receiptQueue);
    const auto* kitchen = find(PrivateCups::kitchenQueue);
    const auto* paused = find(PrivateCups::pausedQueue);
    ASSERT_TRUE(receipt && kitchen && paused);
    EXPECT_TRUE(receipt->isDefault);
    EXPECT_TRUE(receipt->available);
    EXPECT_EQ(receipt->driver, "Local Raw Printer");
    EXPECT_FALSE(kitchen->isDefault);
    EXPECT_TRUE(kitchen->available);
    EXPECT_FALSE(paused->isDefault);
    EXPECT_FALSE(paused->available);
}

// Every byte value arrives unchanged: the job is raw, no filter touches it.
TEST_F(RawPrinterTest, RawJobArrivesByteForByte) {
    QByteArray ticket;
    // Three rounds of all 256 values make 768 bytes, zero included, followed by a short piece that
    // looks like a real ticket.
    for (int i = 0; i < 3; ++i)
        for (int b = 0; b < 256; ++b)
            ticket.append(static_cast<char>(b));
    ticket += bytesOf("1b 40 'Total' 0a 1d 56 30");

    const RawPrinter printer = runTask(RawPrinter::open(PrivateCups::receiptQueue));
    ASSERT_TRUE(printer.isOpen()) << printer.error();
    const RawJobResult job = runTask(printer.printBytes(ticket));
    ASSERT_TRUE(job.ok) << job.error;
    // Printing returns before the data has necessarily arrived, so the job is awaited by its id.
    const auto captured = cups().waitForJob(PrivateCups::receiptQueue, job.jobId, 10s);
    ASSERT_TRUE(captured);
    EXPECT_EQ(hexOf(*captured), hexOf(ticket));
}

TEST_F(RawPrinterTest, UnknownOrRefusingPrinterFails) {
    // None of these is the exact name of a queue, including the one that merely contains a path to
    // one.
    for (const std::string name :
         {"IP Printer", "missing", "", "receipt/../kitchen", "receipt\"; rm -rf /"}) {
        const RawPrinter printer = runTask(RawPrinter::open(name));
        EXPECT_FALSE(printer.isOpen()) << name;
        EXPECT_FALSE(printer.error().empty()) << name;
        // Printing on a printer that did not open must give a failed result too.
        const RawJobResult job = runTask(printer.printBytes("x"));
        EXPECT_FALSE(job.ok) << name;
    }

    // A paused queue exists, so opening it works and the refusal only comes with the job.
    const RawPrinter paused = runTask(RawPrinter::open(PrivateCups::pausedQueue));
    ASSERT_TRUE(paused.isOpen()) << paused.error();
    const RawJobResult job = runTask(paused.printBytes("x"));
    EXPECT_FALSE(job.ok);
    EXPECT_FALSE(job.error.empty());
    EXPECT_EQ(cups().capturedJobs(PrivateCups::pausedQueue), 0);
}

TEST_F(RawPrinterTest, UnreachableServerFailsToOpen) {
    RawPrinter::setServer(cups().socketPath() + ".gone");
    const RawPrinter printer = runTask(RawPrinter::open(PrivateCups::receiptQueue));
    EXPECT_FALSE(printer.isOpen());
    EXPECT_NE(printer.error().find("Cannot reach the print server"), std::string::npos) << printer.error();
    // Without a server the list is empty and no error is thrown.
    EXPECT_TRUE(runTask(RawPrinter::list()).empty());
}
