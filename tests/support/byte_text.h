#pragma once

#include <QByteArray>

#include <string>
#include <string_view>

// Byte sequences written the way a reader checks them: hex bytes separated
// by blanks, with 'quoted text' for runs of characters, e.g.
// "1b 24 00 00 1c 2e 'Hi' 0a". Comparing hexOf() texts gives readable diffs.
QByteArray bytesOf(std::string_view written);
std::string hexOf(const QByteArray& bytes);

// A golden file beside the test source: compares, or rewrites it when the
// environment variable UPDATE_GOLDEN is set.
void expectGolden(const std::string& actual, const std::string& goldenPath);
