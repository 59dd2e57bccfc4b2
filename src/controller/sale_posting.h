#pragma once

#include "controller/sale_poster.h"
#include "controller/sync_marks.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

// What one post of a stored sale came to.
struct PostOutcome {
    enum class Kind {
        accepted, // synchronised under the server's id
        refused,  // a definite no: unsynchronised, to be sent again
        unknown,  // sent, answer unknown (or taken but not marked): not sent again unasked
        notSent,  // it never left: unsynchronised, to be sent again
        busy,     // a post of the sale was already running here; nothing sent
    };
    Kind kind = Kind::notSent;
    std::string reason;
    std::optional<long long> onlineId;

    bool accepted() const { return kind == Kind::accepted; }
    // What the cashier is told of a sale that was not accepted; empty when it was.
    std::string text(const std::string& invoiceNo) const;
};

// The one road of a stored sale to the back office, for the checkout and the
// unsynchronised list alike: in this process a sale is never posted while a
// post of it runs; before the post leaves the sale is marked "sent, answer
// unknown", and the mark is cleared only on a definite answer; the post
// carries the sale's idempotency key.
class SalePosting {
public:
    SalePosting(SalePoster& poster, SyncMarks& marks) : m_poster(&poster), m_marks(&marks) {}

    // Posts the sale (a create without an online id, a replace with one) and
    // marks it as the answer says. Never throws.
    QCoro::Task<PostOutcome> post(SaleRef sale, Json payload, std::optional<long long> onlineId);

    // True while a post of the sale runs in this process.
    static bool isPosting(const SaleRef& sale);
    // Completes once no post of the sale runs in this process.
    static QCoro::Task<void> whenIdle(SaleRef sale);
    // True while any post runs in this process (a post the checkout no longer
    // waits for still reports to the shell when it ends).
    static bool anyPosting();

private:
    SalePoster* m_poster;
    SyncMarks* m_marks;
};
