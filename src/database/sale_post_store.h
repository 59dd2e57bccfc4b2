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
    // A new sale: a row an earlier sale of the same id left (another sale's
    // stamp, or none) goes, and the sale starts free under the given key. A
    // row another till made for this sale the moment it was stored stays,
    // free or claimed: the sale keeps the key its post carried. Throws when
    // it cannot be kept.
    virtual QCoro::Task<void> start(long long sellId, std::string key) = 0;
    // Takes the sale for a post carrying `key` (its row's key, read before,
    // or a new one when it had none): true when this call won it. Refused
    // when the sale is synchronised, deleted or gone, when it is settled,
    // when its row's key is no longer `key`, and (unless `anyway`) when
    // another post holds it. A sale without a row gets one under `key`.
    // Throws when it cannot be recorded.
    virtual QCoro::Task<bool> claim(long long sellId, std::string key, bool anyway) = 0;
    // A definite no: the sale is free again, its key kept. Throws.
    virtual QCoro::Task<void> release(long long sellId) = 0;
    // The answer is unknown and said that the number is taken. Throws.
    virtual QCoro::Task<void> noteTaken(long long sellId) = 0;
    // Synchronised: the row goes (a later edit gets a new key). Throws.
    virtual QCoro::Task<void> drop(long long sellId) = 0;
    // Answered: is_sync 1 under the server's id in sells and the row
    // dropped, in one transaction, so that no end between them leaves a
    // synchronised sale "sent, answer unknown". Throws.
    virtual QCoro::Task<void> markSynchronised(long long sellId, long long onlineId) = 0;
    // A "sent" row that a sale synchronised under a server id still has (an
    // earlier version wrote its marks one by one, and an end came between
    // them) goes: of the one sale, or of every sale when none is given.
    // Settled rows and rows of sales waiting to be sent stay. Throws.
    virtual QCoro::Task<void> dropSynchronised(std::optional<long long> sellId) = 0;
    // On the back office without its id: is_sync 1 in sells and the row
    // settled (made under `newKey` when missing), in one transaction. Throws.
    virtual QCoro::Task<void> settle(long long sellId, std::string newKey) = 0;
    // A mark of this till's file, for a sale the store holds: kept under
    // the sale's stamp unless the sale already has a row of its own (a mark
    // that is not free then still takes a free row's place). False when the
    // store holds no such sale: nothing is kept, as a sale stored later
    // with that id is another. Throws.
    virtual QCoro::Task<bool> adopt(long long sellId, Row row) = 0;

    static constexpr const char* table = "sale_posts";
    // A settled sale is synchronised in sells. Values: id.
    static constexpr const char* settleSaleSql = "UPDATE sells SET is_sync = 1 WHERE id = ?";
    // An answered sale is synchronised under the server's id. Values: online
    // id, id.
    static constexpr const char* markSaleSql =
        "UPDATE sells SET is_sync = 1, online_sale_id = ? WHERE id = ?";
    // The sales synchronised under a server id; one "?" more with `oneSale`.
    static std::string synchronisedSalesSql(bool oneSale);

    // The row that a find read (post_key, state, taken).
    static Row rowFrom(const Json& row);
};
