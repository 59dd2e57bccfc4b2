#include "helpers/text_fold.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <map>
#include <utility>

namespace TextFold {

namespace {

// Whether Qt lower-cases the character to something else: those with a
// simple lower case, and İ, whose lower case is two characters (i and a
// combining dot above) and which has no simple one.
bool lowersToAnother(char32_t code) {
    return code == 0x130 || QChar::toLower(code) != code;
}

} // namespace

bool isFolded(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    for (size_t i = 0; i < size;) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            if (lead >= 'A' && lead <= 'Z')
                return false;
            ++i;
            continue;
        }
        // One character of well-formed UTF-8 (anything else is Qt's to mend).
        size_t length = 0;
        char32_t code = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > size)
            return false;
        for (size_t k = 1; k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (bytes[i + k] & 0x3F);
        }
        const bool shortest =
            (length == 3 && code >= 0x800) || (length == 4 && code >= 0x10000) || length == 2;
        if (!shortest || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF || lowersToAnother(code))
            return false;
        i += length;
    }
    return true;
}

std::string folded(std::string_view text) {
    // Most names fold to themselves (lower-case words, Arabic): no copy
    // into UTF-16 for them.
    if (isFolded(text))
        return std::string(text);
    // Plain ASCII lower-cases the same byte by byte, without the copy into
    // UTF-16 that every name of a searched catalogue would otherwise cost.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string lower(text);
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return lower;
    }
    return QString::fromUtf8(text.data(), qsizetype(text.size())).toLower().toStdString();
}

namespace {

// Bytes of the UTF-8 character that begins with this byte.
size_t characterLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    return 4;
}

struct Unfolding {
    std::string fold;    // what the character folds to
    std::string written; // the character
};

// Every character that folds to something else, by the first character of
// its fold: the way back from a folded text to how it may be written.
const std::map<std::string, std::vector<Unfolding>>& unfoldings() {
    static const std::map<std::string, std::vector<Unfolding>> table = [] {
        std::map<std::string, std::vector<Unfolding>> byFirst;
        for (char32_t code = 0; code <= 0x10FFFF; ++code) {
            if ((code >= 0xD800 && code <= 0xDFFF) || !lowersToAnother(code))
                continue;
            const std::string written = QString::fromUcs4(&code, 1).toStdString();
            std::string fold = folded(written);
            if (fold.empty() || fold == written)
                continue;
            std::string first = fold.substr(0, characterLength(static_cast<unsigned char>(fold[0])));
            byFirst[std::move(first)].push_back({std::move(fold), written});
        }
        return byFirst;
    }();
    return table;
}

} // namespace

std::optional<std::vector<std::string>> beginnings(std::string_view prefix, size_t most) {
    const auto& table = unfoldings();
    std::vector<std::string> found;
    // Beginnings still being written: the text so far and how much of the
    // prefix it folds to.
    std::vector<std::pair<std::string, size_t>> open{{std::string(), 0}};
    while (!open.empty()) {
        if (found.size() + open.size() > most)
            return std::nullopt;
        auto [written, at] = std::move(open.back());
        open.pop_back();
        if (at == prefix.size()) {
            found.push_back(std::move(written));
            continue;
        }
        const std::string_view rest = prefix.substr(at);
        const size_t length = std::min(rest.size(), characterLength(static_cast<unsigned char>(rest[0])));
        const std::string next(rest.substr(0, length));
        if (folded(next) == next)
            open.emplace_back(written + next, at + length);
        const auto others = table.find(next);
        if (others == table.end())
            continue;
        for (const Unfolding& other : others->second) {
            if (rest.substr(0, other.fold.size()) == other.fold)
                open.emplace_back(written + other.written, at + other.fold.size());
            else if (other.fold.size() > rest.size() &&
                     std::string_view(other.fold).substr(0, rest.size()) == rest)
                found.push_back(written + other.written); // its fold runs on past the prefix
        }
    }
    if (found.size() > most)
        return std::nullopt;
    return found;
}

} // namespace TextFold
