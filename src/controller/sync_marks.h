#pragma once

#include "database/sale_post_store.h"
#include "database/stores.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

// A stored sale as its posts and marks name it: its id in the store family
// that holds it, taken when the reference is made, so a store chosen anew
// meanwhile never gets the marks of a sale it does not hold.
struct SaleRef {
    long long sellId = 0;
    std::string invoiceNo;
    bool onSqlServer = Stores::useSqlServer();

    // The sale among this terminal's running posts and its claims being
    // written (ClaimGate): its store family and its id.
    std::string entry() const;
};

// What a claim of a sale for a post came to.
struct SendClaim {
    enum class Result {
        won,     // this post may leave, carrying `key`
        held,    // sent before, answer unknown (here or on another till): not sent
        settled, // on the back office without its id: never sent again
        gone,    // synchronised, deleted or no longer there
    };
    Result result = Result::gone;
    std::string key;
};

// What a sale's road to the back office leaves behind, where every till on
// the store sees it: the key its posts carry, the claim that is the "sent,
// answer unknown" mark, and the synchronised mark in the store.
class SyncMarks {
public:
    using Row = SalePostStore::Row;
    using State = SalePostStore::State;

    virtual ~SyncMarks() = default;

    // A sale just stored starts with a new key, whatever an earlier sale of
    // its id left behind, unless another till has claimed it meanwhile: the
    // sale then keeps that claim's key. Throws when it cannot be kept.
    virtual QCoro::Task<void> newSale(SaleRef sale) = 0;
    // Claims the sale before a post leaves; `anyway` when the cashier said to
    // send a sale whose answer is unknown. Throws when the claim cannot be
    // recorded (the post must then not leave).
    virtual QCoro::Task<SendClaim> claim(SaleRef sale, bool anyway) = 0;
    // A definite no: the claim goes, the key stays. Throws.
    virtual QCoro::Task<void> release(SaleRef sale) = 0;
    // The unknown answer said that the number is taken. Throws.
    virtual QCoro::Task<void> noteTaken(SaleRef sale) = 0;
    // The sale's marks; none when it has none. Throws when unreadable.
    virtual QCoro::Task<std::optional<Row>> find(SaleRef sale) = 0;
    // The sale alone (by its id, whatever other sales share its invoice
    // number) synchronised under the server's id in its store, and the key
    // dropped; false when the store did not take the mark.
    virtual QCoro::Task<bool> markSynchronised(SaleRef sale, long long onlineId) = 0;
    // The cashier found the sale on the back office: synchronised under its
    // id when given, else settled (synchronised, never sent again). False
    // when the store did not take it.
    virtual QCoro::Task<bool> settle(SaleRef sale, std::optional<long long> onlineId) = 0;
    // The sale is about to be edited, which takes its synchronised mark
    // away: a "sent" mark it kept though synchronised goes first, so the
    // edit is sent as any edit is. Never throws.
    virtual QCoro::Task<void> beforeEdit(SaleRef sale) = 0;
    // What the cashier is to be told once of the marks themselves (a
    // damaged marks file kept aside, and the sales it left "answer
    // unknown"); none when nothing. Taken: the next call has none.
    virtual std::optional<std::string> takeNotice() { return std::nullopt; }
};
