#pragma once

#include "controller/posts_in_flight.h"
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
        held,     // sent before (here or on another till), answer unknown: nothing sent
        settled,  // on the back office without its id: stored here only, nothing sent
        gone,     // synchronised or deleted meanwhile: nothing sent
    };
    Kind kind = Kind::notSent;
    std::string reason;
    std::optional<long long> onlineId;
    bool taken = false; // the answer said that the number is taken
    // The till's close stopped it before it left (notSent): nothing else is
    // to be sent now.
    bool stopped = false;

    bool accepted() const { return kind == Kind::accepted; }
    // What the cashier is told of a sale that was not accepted; empty when it
    // was, or when it was synchronised meanwhile.
    std::string text(const std::string& invoiceNo) const;
};

// The one road of a stored sale to the back office, for the checkout and the
// unsynchronised list alike: in this process a sale is never posted while a
// post of it runs; before the post leaves the sale is claimed in its store,
// which every till sees, and a till that cannot claim it does not post; the
// claim is the "sent, answer unknown" mark, cleared only on a definite
// answer, and the last step before the request: all the request needs is
// read first (SalePoster::prepare), so a till that ends in between leaves
// the sale waiting, not "answer unknown"; the post carries the sale's one
// idempotency key.
class SalePosting {
public:
    // `posts` is the registry of running posts; the process's own when null.
    // `holdsExit`: closing the till waits for the post's answer (a
    // checkout's post).
    SalePosting(SalePoster& poster, SyncMarks& marks, PostsInFlight* posts = nullptr, bool holdsExit = false)
        : m_poster(&poster), m_marks(&marks), m_posts(posts ? posts : &PostsInFlight::shared()),
          m_holdsExit(holdsExit) {}

    // Posts the sale (a create without an online id, a replace with one) and
    // marks it as the answer says; `anyway` when the cashier said to send a
    // sale whose answer is unknown. A post stopped before its request's
    // first bytes were written (PostsInFlight::stopUnsent) gives its claim
    // back; from the till's first close only a post that holds the close
    // begins, and once that stop was made none: the sale stays
    // unsynchronised, unmarked (notSent, stopped). Never throws.
    QCoro::Task<PostOutcome> post(SaleRef sale, Json payload, std::optional<long long> onlineId,
                                  bool anyway = false);

    // What the cashier is asked before a sale whose answer is unknown is sent
    // again.
    static std::string sendAnywayQuestion(const std::string& invoiceNo);
    // What a sale on the back office without its id says instead of a post.
    static constexpr const char* unreachableText =
        "its copy on the back office cannot be reached without its id";

private:
    SalePoster* m_poster;
    SyncMarks* m_marks;
    PostsInFlight* m_posts;
    bool m_holdsExit = false;
};
