#pragma once

#include "helpers/json.h"

#include <optional>
#include <string>

// What this terminal knows of each sale's posts, kept beside the store in a
// small file of its own (the tables keep their shape): the key every post of
// the sale carries, so a back office drops a repeat, and whether a post left
// without a definite answer. A kill or a lost answer leaves that mark, so the
// sale is not sent again unseen. The file is read afresh on every call and
// replaced whole on every change, so a kill mid-write leaves the old file.
class SalePostMarks {
public:
    struct Mark {
        std::string key;
        bool sent = false; // sent, answer unknown

        bool operator==(const Mark&) const = default;
    };

    // The file in the application-support folder (as it is at each call)
    // unless a path is given.
    explicit SalePostMarks(std::string path = {});

    // The sale's mark; none when it has none. A file that cannot be read
    // throws: its marks are unknown, not absent.
    std::optional<Mark> find(const std::string& sale) const;
    // Writes the sale's mark; throws when the file cannot be written.
    void put(const std::string& sale, const Mark& mark);
    // Drops the sale's mark; throws when the file cannot be written.
    void remove(const std::string& sale);

    std::string path() const;

private:
    Json read() const;
    void write(const Json& marks);

    std::string m_path;
};
