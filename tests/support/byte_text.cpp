/*
 * Turns hand-written byte lists into bytes and bytes into hex text, and compares a text with a
 * golden file or rewrites that file.
 */
#include "byte_text.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

QByteArray bytesOf(std::string_view written) {
    QByteArray out;
    size_t i = 0;
    while (i < written.size()) {
        const char c = written[i];
        if (c == ' ') {
            ++i;
        } else if (c == '\'') {
            const size_t end = written.find('\'', i + 1);
            if (end == std::string_view::npos)
                throw std::invalid_argument("unterminated text in a byte list");
            // Quoted characters are copied as they stand, blanks included. There is no escape, so
            // a quote itself is written as 27.
            out.append(written.data() + i + 1, static_cast<qsizetype>(end - i - 1));
            i = end + 1;
        } else {
            // Two characters are taken for each byte, so "1b24" reads like "1b 24". Text such as
            // "zz" makes std::stoi throw.
            out.append(static_cast<char>(std::stoi(std::string(written.substr(i, 2)), nullptr, 16)));
            i += 2;
        }
    }
    return out;
}

std::string hexOf(const QByteArray& bytes) {
    std::string out;
    static const char digits[] = "0123456789abcdef";
    for (char b : bytes) {
        // Without the cast a byte such as 0xfa could be negative and index outside digits.
        const auto u = static_cast<unsigned char>(b);
        if (!out.empty())
            out += ' ';
        out += digits[u >> 4];
        out += digits[u & 15];
    }
    return out;
}

void expectGolden(const std::string& actual, const std::string& goldenPath) {
    QFile file(QString::fromStdString(goldenPath));
    if (std::getenv("UPDATE_GOLDEN")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << goldenPath;
        file.write(actual.data(), static_cast<qint64>(actual.size()));
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "missing golden file " << goldenPath;
    EXPECT_EQ(actual, file.readAll().toStdString()) << "golden file " << goldenPath;
}
