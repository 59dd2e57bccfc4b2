#pragma once

#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

// What every till on one store knows of each sale's posts to the back
// office, kept in the store beside the sale (table sale_posts, keyed by the
// sale's local id): the key every post of the sale carries, and whether a
// post left without a definite answer. Taking a sale for a post is one
// conditional statement, so of two tills only one ever wins it. The tables
// of the sales keep their shape.
class SalePostStore {
public:
    enum class State {
        free = 0,    // not sent, or sent and refused: may be sent
        unknown = 1, // sent, answer unknown: claimed, sent again only when the cashier says so
        settled = 2, // on the back office, its id unknown: never sent again
    };
    struct Row {
        std::string key;
        State state = State::free;
        bool taken = false; // the last answer said the invoice number is taken

        bool operator==(const Row&) const = default;
    };

    virtual ~SalePostStore() = default;

    // The sale's row; none when it has none. Throws when it cannot be read.
    virtual QCoro::Task<std::optional<Row>> find(long long sellId) = 0;
    // A new sale: a free row an earlier sale of the same id left goes, and the
    // sale starts free under the given key. A claimed row stays: another till
    // may have taken the sale the moment it was stored. Throws when it
    // cannot be kept.
    virtual QCoro::Task<void> start(long long sellId, std::string key) = 0;
    // Takes the sale for a post: true when this call won it. Refused when
    // the sale is synchronised, deleted or gone, when it is settled, and
    // (unless `anyway`) when another post holds it. A sale without a row
    // gets one under `newKey`. Throws when it cannot be recorded.
    virtual QCoro::Task<bool> claim(long long sellId, std::string newKey, bool anyway) = 0;
    // A definite no: the sale is free again, its key kept. Throws.
    virtual QCoro::Task<void> release(long long sellId) = 0;
    // The answer is unknown and said that the number is taken. Throws.
    virtual QCoro::Task<void> noteTaken(long long sellId) = 0;
    // Synchronised: the row goes (a later edit gets a new key). Throws.
    virtual QCoro::Task<void> drop(long long sellId) = 0;
    // On the back office without its id: is_sync 1 in sells and the row
    // settled (made under `newKey` when missing), in one transaction. Throws.
    virtual QCoro::Task<void> settle(long long sellId, std::string newKey) = 0;
    // A mark of this till's file: kept unless the sale already has a row
    // (a mark that is not free then still takes a free row's place). Throws.
    virtual QCoro::Task<void> adopt(long long sellId, Row row) = 0;

    static constexpr const char* table = "sale_posts";

    // The statements, the same text for both store families.
    static constexpr const char* findSql = "SELECT post_key, state, taken FROM sale_posts WHERE sell_id = ?";
    static constexpr const char* dropSql = "DELETE FROM sale_posts WHERE sell_id = ?";
    static constexpr const char* startDropSql = "DELETE FROM sale_posts WHERE sell_id = ? AND state = 0";
    // Values: id, key, id.
    static constexpr const char* startSql =
        "INSERT INTO sale_posts (sell_id, post_key, state, taken) SELECT ?, ?, 0, 0 WHERE NOT EXISTS "
        "(SELECT 1 FROM sale_posts WHERE sell_id = ?)";
    // Values: id, key, id, id.
    static constexpr const char* firstClaimSql =
        "INSERT INTO sale_posts (sell_id, post_key, state, taken) SELECT ?, ?, 1, 0 WHERE NOT EXISTS "
        "(SELECT 1 FROM sale_posts WHERE sell_id = ?) AND EXISTS (SELECT 1 FROM sells WHERE id = ? AND "
        "is_sync = 0 AND deleted_at IS NULL)";
    // Values: id, id.
    static constexpr const char* claimSql =
        "UPDATE sale_posts SET state = 1, taken = 0 WHERE sell_id = ? AND state = 0 AND EXISTS (SELECT 1 "
        "FROM sells WHERE id = ? AND is_sync = 0 AND deleted_at IS NULL)";
    static constexpr const char* claimAnywaySql =
        "UPDATE sale_posts SET state = 1, taken = 0 WHERE sell_id = ? AND state IN (0, 1) AND EXISTS "
        "(SELECT 1 FROM sells WHERE id = ? AND is_sync = 0 AND deleted_at IS NULL)";
    static constexpr const char* releaseSql =
        "UPDATE sale_posts SET state = 0 WHERE sell_id = ? AND state = 1";
    static constexpr const char* takenSql = "UPDATE sale_posts SET taken = 1 WHERE sell_id = ? AND state = 1";
    static constexpr const char* settleSaleSql = "UPDATE sells SET is_sync = 1 WHERE id = ?";
    static constexpr const char* settleSql = "UPDATE sale_posts SET state = 2 WHERE sell_id = ?";
    static constexpr const char* settleNewSql =
        "INSERT INTO sale_posts (sell_id, post_key, state, taken) SELECT ?, ?, 2, 0 WHERE NOT EXISTS "
        "(SELECT 1 FROM sale_posts WHERE sell_id = ?)";
    // Values: id, key, state, taken, id.
    static constexpr const char* adoptSql =
        "INSERT INTO sale_posts (sell_id, post_key, state, taken) SELECT ?, ?, ?, ? WHERE NOT EXISTS "
        "(SELECT 1 FROM sale_posts WHERE sell_id = ?)";
    // Values: state, taken, id.
    static constexpr const char* adoptStateSql =
        "UPDATE sale_posts SET state = ?, taken = ? WHERE sell_id = ? AND state = 0";

    // The row that findSql read.
    static Row rowFrom(const Json& row);
};
