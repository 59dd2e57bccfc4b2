#pragma once

#include <QCoro/QCoroTask>

#include <string>

// A stored sale as its posts and marks name it.
struct SaleRef {
    long long sellId = 0;
    std::string invoiceNo;

    // The sale among this terminal's marks and running posts: its store
    // family (chosen now) and its id.
    std::string entry() const;
};

// What a sale's road to the back office leaves behind on this terminal: the
// key its posts carry, the "sent, answer unknown" mark, and the synchronised
// mark in the store.
class SyncMarks {
public:
    virtual ~SyncMarks() = default;

    // The key every post of the sale carries, made once and kept until the
    // sale is synchronised. `fresh` for a sale just stored: a key left under
    // its id by an earlier sale of that id is replaced. Throws when it cannot
    // be kept.
    virtual std::string idempotencyKey(const SaleRef& sale, bool fresh) = 0;
    // Set before a post leaves (throws when it cannot be kept, and the post
    // must then not leave); cleared on a definite answer.
    virtual void markSent(const SaleRef& sale) = 0;
    virtual void clearSent(const SaleRef& sale) = 0;
    // True when the mark is set, or when the marks cannot be read.
    virtual bool isSent(const SaleRef& sale) = 0;
    // Synchronised under the server's id in the store, and the key dropped;
    // false when the store did not take the mark.
    virtual QCoro::Task<bool> markSynchronised(SaleRef sale, long long onlineId) = 0;
};
