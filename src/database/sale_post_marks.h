#pragma once

#include "helpers/json.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// What this terminal knows of each sale's posts, kept beside the store in a
// small file of its own: the key every post of the sale carries, so a back
// office drops a repeat, and whether a post left without a definite answer.
// A kill or a lost answer leaves that mark, so the sale is not sent again
// unseen. The stores keep these marks in their table sale_posts now; the file
// serves a SQL Server database that lacks that table, and what an earlier
// version left in it is taken over into the table. The file is read afresh
// on every call and replaced whole on every change, so a kill mid-write
// leaves the old file; it is readable by its owner alone, and removed once
// empty.
class SalePostMarks {
public:
    struct Mark {
        std::string key;
        bool sent = false;    // sent, answer unknown
        bool settled = false; // on the back office, its id unknown: never sent again
        bool taken = false;   // the last answer said the invoice number is taken
        // The sale's created_at as text, as the store's rows carry it, so an
        // entry an earlier sale of the id left is told apart; none in an
        // earlier version's entries.
        std::optional<std::string> stamp;

        bool operator==(const Mark&) const = default;
    };

    // What a file that is there but does not read as marks throws.
    struct Damaged : std::runtime_error {
        using std::runtime_error::runtime_error;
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
    // Every mark whose name starts with the prefix ("sqlite:"), by the rest
    // of its name. Throws when the file cannot be read.
    std::vector<std::pair<std::string, Mark>> entries(const std::string& prefix) const;

    std::string path() const;

    // A damaged file is kept as it is under a name of its own beside it
    // (path() + ".damaged-<date and time>", the owner's alone) and replaced by
    // these marks (none: removed). The name it is kept under; throws when it
    // cannot be kept, the file then left as it was.
    std::string keepDamaged(const std::vector<std::pair<std::string, Mark>>& replacement);

private:
    Json read() const;
    static Mark markOf(const Json& entry);
    static Json entryOf(const Mark& mark);
    void write(const Json& marks);

    std::string m_path;
};
