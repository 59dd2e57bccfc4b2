/*
 * Keeps the list of sales that still wait to reach the back office and lets the cashier send,
 * settle or edit them. fetch() reads the sales and their send marks and sorts them into being
 * sent, answer unknown or simply waiting; syncRun() and settleRun() act on that list and finish
 * through endRun(), which reloads it. m_isSyncing keeps these two from overlapping. The public
 * calls pass this to static coroutines that hold it in a QPointer, because the page may be
 * destroyed while they are suspended: after a co_await, self has to be checked before it is used.
 */
#include "state/non_sync/non_sync_page_state.h"

#include "controller/order_print_payload.h"
#include "controller/posts_in_flight.h"
#include "controller/sell_controller.h"
#include "controller/store_sync_marks.h"
#include "database/mssql/mssql_connection.h"
#include "helpers/log.h"
#include "model/read_rules.h"
#include "sale/order_edit_map.h"
#include "shell/route_names.h"
#include "shell/shell_events.h"

#include <stdexcept>

namespace {

// Shown both when the list cannot be read and when a sale cannot be opened for editing; the
// exception's own text goes to the log only.
constexpr const char* loadFailed = "Failed to load orders. Please try again.";

} // namespace

// A null poster or marks stands for the shared one. Marks passed in must outlive the page, as a
// fetch under way goes on using them after the page is gone. The functions may be empty: without
// confirm an unknown sale is not sent again, without askOnlineId nothing can be settled.
NonSyncPageState::NonSyncPageState(OrderDetails showOrderDetails, QObject* parent, Confirm confirm,
                                   SalePoster* poster, SyncMarks* marks, AskText askOnlineId)
    : QObject(parent), m_showOrderDetails(std::move(showOrderDetails)), m_confirm(std::move(confirm)),
      m_poster(poster ? poster : &SalePoster::service()), m_marks(marks ? marks : &StoreSyncMarks::shared()),
      m_askOnlineId(std::move(askOnlineId)) {}

// Builds the body that syncOrder() posts, from the sale as read again just before. A sale without
// lines gets an empty array and not null.
Json NonSyncPageState::syncPayload(const SellModel& sell) {
    // The sale map the prints use, with the lines as stored.
    Json products = Json::array();
    for (const ProductSellModel& line : sell.products)
        products.push_back(line.toJson());
    return OrderPrintPayload::wrap(sell, std::move(products));
}

// An answer that is no object, such as null or a list, counts as not synchronised before the flag
// is looked up.
bool NonSyncPageState::isSynced(const Json& answer) {
    return answer.is_object() && ReadRules::flag(answer, "success");
}

std::string NonSyncPageState::totalText(double total) {
    return "$" + JsonUtil::fixed2(total);
}

// Also shown as an error message by syncRun() when there is no function to ask the question with.
std::string NonSyncPageState::confirmText(const SellModel& sell) {
    return SalePosting::sendAnywayQuestion(sell.invoiceNo);
}

// The warning about a taken number comes first, since the id found under that number may be
// another sale's. settleRun() has to keep what the text promises: an empty field settles the sale
// without an id.
std::string NonSyncPageState::settleText(const SellModel& sell, bool taken) {
    std::string text;
    if (taken)
        text = "The back office said that invoice number " + sell.invoiceNo +
               " is taken: that number may belong to another sale on the back office. ";
    return text + "Is invoice " + sell.invoiceNo +
           " on the back office? Enter its sale id there to mark it synchronised under that id, or leave the "
           "field empty to mark it synchronised without one: it is then never sent again.";
}

// The marks are kept by sale id, so a sale without one is never unknown; the same holds for
// isBeingSent().
bool NonSyncPageState::isAnswerUnknown(const SellModel& sell) const {
    return sell.id && m_unknown.count(*sell.id) > 0;
}

bool NonSyncPageState::isBeingSent(const SellModel& sell) const {
    return sell.id && m_sending.count(*sell.id) > 0;
}

// The first match wins: being sent, then settled, then number taken, then plain unknown. An empty
// text means that there is nothing to note. syncRun() compares the result with unreachableText to
// tell a settled sale, so that text also steers the sending.
std::string NonSyncPageState::noteOf(const SellModel& sell) const {
    if (!sell.id)
        return {};
    if (isBeingSent(sell))
        return beingSentText;
    const auto it = m_unknown.find(*sell.id);
    if (it == m_unknown.end())
        return {};
    if (it->second && it->second->state == SyncMarks::State::settled)
        return SalePosting::unreachableText;
    if (it->second && it->second->taken)
        return "the back office said that its number is taken";
    return "sent, answer unknown";
}

// Together with unknownSells() this splits the list in two without overlap. A sale being sent now
// is in this half, as only unknown answers are left out.
std::vector<SellModel> NonSyncPageState::waitingSells() const {
    std::vector<SellModel> waiting;
    for (const SellModel& sell : m_sells)
        if (!isAnswerUnknown(sell))
            waiting.push_back(sell);
    return waiting;
}

std::vector<SellModel> NonSyncPageState::unknownSells() const {
    std::vector<SellModel> unknown;
    for (const SellModel& sell : m_sells)
        if (isAnswerUnknown(sell))
            unknown.push_back(sell);
    return unknown;
}

std::string NonSyncPageState::onlineIdText(const SellModel& sell) {
    return sell.onlineSaleId ? std::to_string(*sell.onlineSaleId) : "New Sell";
}

// Emits changed() even when the value stays the same, so listeners also learn of other members set
// just before.
void NonSyncPageState::setLoading(bool loading) {
    m_isLoading = loading;
    emit changed();
}

QCoro::Task<void> NonSyncPageState::_fetchSells() {
    return fetch(this);
}

// Gathers everything in locals and touches the page only after the last read, so a page destroyed
// midway is never written to.
QCoro::Task<void> NonSyncPageState::fetch(QPointer<NonSyncPageState> self) {
    try {
        SellController controller;
        // A reference made as the store is chosen takes its family: the
        // list's sales are marked in the store that holds them.
        const SaleRef chosen;
        // Kept beside the list as m_onSqlServer, so that settleRun() later marks a sale in the
        // store it was read from.
        const bool onSqlServer = chosen.onSqlServer;
        std::vector<SellModel> sells = co_await controller.getSells(std::nullopt, std::nullopt, 0);
        if (!self)
            co_return;
        std::map<long long, std::optional<SyncMarks::Row>> unknown;
        std::set<long long> sending;
        std::vector<SaleRef> running;
        SyncMarks* marks = self->m_marks;
        const PostsInFlight& posts = PostsInFlight::shared();
        for (const SellModel& sell : sells) {
            if (!sell.id)
                continue;
            const SaleRef ref{*sell.id, sell.invoiceNo, onSqlServer};
            // Looked up before the marks are read and again after, because the post can start or
            // end while the read is suspended.
            const bool postingBefore = posts.isPosting(ref);
            std::optional<SyncMarks::Row> row;
            try {
                row = co_await marks->find(ref);
            } catch (const std::exception& e) {
                // Marks that cannot be read may hide a send: asked about.
                Log::line(std::string("❌ Sale post marks unreadable: ") + e.what());
                row = SyncMarks::Row{{}, SyncMarks::State::unknown, false};
            }
            // This till's own post holds the claim while its answer is on the
            // way: being sent, not unknown. One that ended during the read is
            // taken as running too; its end reloads the list at once.
            if (postingBefore || posts.isPosting(ref)) {
                sending.insert(*sell.id);
                running.push_back(ref);
            } else if (row && row->state != SyncMarks::State::free) {
                // A sale with no mark, or with one in the free state, goes into neither collection
                // and so counts as waiting.
                unknown[*sell.id] = row;
            }
        }
        if (!self)
            co_return;
        // Taken once the marks were read, which is when it is found.
        if (std::optional<std::string> notice = marks->takeNotice())
            self->m_marksNotice = *notice;
        // Replaced together with no suspension in between, so the notes, the list and the store
        // flag belong to the same read.
        self->m_unknown = std::move(unknown);
        self->m_sending = std::move(sending);
        self->m_sells = std::move(sells);
        self->m_onSqlServer = onSqlServer;
        self->m_isLoading = false;
        emit self->changed();
        // m_awaited lets one waiter through per sale, however often the list is reloaded during
        // its post. The page is checked on each turn, as a listener to changed() may have
        // destroyed it.
        for (const SaleRef& ref : running)
            if (self && self->m_awaited.insert(ref.entry()).second)
                reloadWhenSent(self, ref);
        co_return;
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error fetching orders: ") + e.what());
        if (!self)
            co_return;
        self->m_isLoading = false;
        // The earlier list and its marks stay in place when a read fails; only the loading flag
        // and the error text change.
        self->m_errorMessage = loadFailed;
    }
    emit self->changed();
}

QCoro::Task<void> NonSyncPageState::reloadWhenSent(QPointer<NonSyncPageState> self, SaleRef sale) {
    co_await PostsInFlight::shared().whenIdle(sale);
    if (!self)
        co_return;
    // Taken out before the reload, so that a fetch which finds the sale being posted again can set
    // up a new wait.
    self->m_awaited.erase(sale.entry());
    // A run reloads when it ends; it reloads once more when this came
    // during its own reload.
    if (self->m_isSyncing) {
        self->m_reloadDue = true;
        co_return;
    }
    co_await fetch(self);
}

// Sends one sale and reports how it went. It is static and takes copies, so it needs nothing from
// the page while it waits. Standard exceptions become a failed result: one bad sale does not end
// the run, which still reaches endRun() and clears m_isSyncing.
QCoro::Task<NonSyncPageState::Synced> NonSyncPageState::syncOrder(SalePosting posting, SellModel listed,
                                                                  bool anyway) {
    try {
        // The list may be stale: the sale flow's own post, another terminal
        // or a delete may have settled this sale since it was loaded.
        SellController controller;
        // Made before the read suspends, so that it belongs to the store chosen for this read, as
        // in fetch(). Its id and invoice number are filled in from the fresh record and not from
        // the listed one.
        SaleRef ref;
        const std::vector<SellModel> current = co_await controller.getSells(listed.id, std::nullopt, 0);
        if (current.empty()) {
            Log::line("⏭️ Sale " + listed.invoiceNo +
                      " is no longer waiting to be synchronised; not sent.");
            co_return Synced{Synced::Kind::gone, {}};
        }
        const SellModel& sell = current.front();
        ref.sellId = sell.id.value_or(0);
        ref.invoiceNo = sell.invoiceNo;
        const Json payload = syncPayload(sell);
        Log::line("📌 Sync Order Payload: " + payload.dump());
        // The claim in the store decides, on every till: a sale sent before
        // without an answer is not sent again unless the cashier said so.
        const PostOutcome outcome = co_await posting.post(ref, payload, sell.onlineSaleId, anyway);
        if (outcome.accepted()) {
            Log::line("✅ Sell synced successfully! Invoice " + sell.invoiceNo);
            co_return Synced{Synced::Kind::sent, {}};
        }
        switch (outcome.kind) {
        case PostOutcome::Kind::busy:
            // This till's own post of it runs: its answer is on the way.
            Log::line("⏭️ Sale " + sell.invoiceNo + " is being sent now; skipped.");
            co_return Synced{Synced::Kind::sending, outcome.text(sell.invoiceNo)};
        case PostOutcome::Kind::held:
        case PostOutcome::Kind::settled:
            Log::line("⏭️ Sale " + sell.invoiceNo + " was sent and its answer is unknown; skipped.");
            co_return Synced{Synced::Kind::skipped, outcome.text(sell.invoiceNo)};
        case PostOutcome::Kind::gone:
            co_return Synced{Synced::Kind::gone, {}};
        default:
            break;
        }
        // Told apart from a failure because it makes syncRun() leave the remaining sales alone
        // instead of trying each of them.
        if (outcome.stopped)
            co_return Synced{Synced::Kind::stopped, outcome.text(sell.invoiceNo)};
        Log::line("❌ Sell sync failed: " + outcome.reason);
        co_return Synced{Synced::Kind::failed, outcome.text(sell.invoiceNo)};
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error while syncing sell: ") + e.what());
        co_return Synced{Synced::Kind::failed,
                         "Invoice " + listed.invoiceNo + " could not be sent: " + std::string(e.what())};
    }
}

// Passes copies, so a reload can replace m_sells during the run. An id no longer in the list gives
// an empty run that sends nothing and only reloads.
QCoro::Task<void> NonSyncPageState::syncOne(long long sellId) {
    std::vector<SellModel> chosen;
    for (const SellModel& sell : m_sells)
        if (sell.id == sellId)
            chosen.push_back(sell);
    return syncRun(this, std::move(chosen), false);
}

// Passes the whole list, unknown sales included. No question is asked for those: they go out with
// anyway false, and the ones held back are counted as skipped.
QCoro::Task<void> NonSyncPageState::_syncAllOrders() {
    return syncRun(this, m_sells, true);
}

QCoro::Task<void> NonSyncPageState::syncRun(QPointer<NonSyncPageState> self, std::vector<SellModel> sells,
                                            bool all) {
    // One run at a time, from its first post until its reload: a press
    // meanwhile would send the same sales again.
    if (self->m_isSyncing)
        co_return;
    bool anyway = false;
    // Sending a single sale again after an unknown answer could enter it twice, so the cashier has
    // to agree first. A settled sale, recognised by its note, is not asked about and goes on with
    // anyway false.
    if (!all && !sells.empty() && self->isAnswerUnknown(sells.front()) &&
        self->noteOf(sells.front()) != SalePosting::unreachableText) {
        if (!self->m_confirm) {
            ShellEvents::installed().showMessage(confirmText(sells.front()), MessageKind::error);
            co_return;
        }
        // Copied out of the page, since the page and its member may be gone while the question is
        // open.
        const Confirm confirm = self->m_confirm;
        const std::string question = confirmText(sells.front());
        const bool confirmed = co_await confirm(question);
        // Another run may have started while the question was open, so the first check is repeated
        // before m_isSyncing is set.
        if (!self || !confirmed || self->m_isSyncing)
            co_return;
        anyway = true;
    }
    const SalePosting posting(*self->m_poster, *self->m_marks);
    self->m_isSyncing = true;
    self->setLoading(true);
    int sent = 0, failed = 0, skipped = 0, sending = 0;
    bool stopped = false;
    std::string firstFailure;
    std::string single;
    MessageKind singleKind = MessageKind::error;
    for (SellModel& sell : sells) {
        // Copied first: the sale itself is moved into syncOrder() and must not be read afterwards.
        const std::string invoiceNo = sell.invoiceNo;
        const Synced synced = co_await syncOrder(posting, std::move(sell), anyway);
        switch (synced.kind) {
        case Synced::Kind::sent:
            ++sent;
            single = "Invoice " + invoiceNo + " was sent.";
            singleKind = MessageKind::success;
            break;
        case Synced::Kind::failed:
            ++failed;
            // Sync All reports only the first failure in full and counts the rest, which keeps the
            // message short.
            if (firstFailure.empty())
                firstFailure = synced.failure;
            single = synced.failure;
            break;
        case Synced::Kind::skipped:
            ++skipped;
            single = synced.failure;
            break;
        case Synced::Kind::sending:
            ++sending;
            single = synced.failure;
            singleKind = MessageKind::information;
            break;
        case Synced::Kind::gone:
            single = "Invoice " + invoiceNo + " is no longer waiting to be synchronised.";
            break;
        case Synced::Kind::stopped:
            // The till is closing: this sale and the rest wait for the next run;
            // no post begins from its first close.
            stopped = true;
            single = synced.failure;
            break;
        }
        // With the page gone the run ends after the sale in hand: the remaining ones are not sent
        // and no message appears.
        if (!self)
            co_return;
        if (stopped)
            break;
    }
    // Sales that were gone are in none of the counts, so these may add up to less than the length
    // of the list.
    if (all) {
        std::string text =
            "Sync All: " + std::to_string(sent) + " sent, " + std::to_string(failed) + " failed";
        // Sales this till is sending now are no "answer unknown": nothing to
        // check on the back office for them.
        if (sending)
            text += ", " + std::to_string(sending) + " being sent now";
        // Zero skipped is named only when nothing is being sent: 3 sent and 1 failed give "3 sent,
        // 1 failed, 0 skipped…", while 3 sent and 2 under way give "3 sent, 0 failed, 2 being sent
        // now".
        if (skipped || !sending)
            text += ", " + std::to_string(skipped) + " skipped as \"answer unknown\"";
        text += ".";
        if (skipped)
            text += " Check those on the back office before sending them one by one.";
        if (!firstFailure.empty())
            text += " First failure: " + firstFailure;
        if (stopped)
            text += " Stopped as the till was closing: the sales not sent wait for the next Sync All.";
        // The most serious result sets the kind: one failure among many sent sales makes an error,
        // and success needs no failed, skipped, stopped or still running sale.
        ShellEvents::installed().showMessage(text, failed               ? MessageKind::error
                                                   : skipped || stopped ? MessageKind::warning
                                                   : sending            ? MessageKind::information
                                                                        : MessageKind::success);
    } else if (!single.empty()) {
        ShellEvents::installed().showMessage(single, singleKind);
    }
    co_await endRun(self);
}

// Reloads while m_isSyncing is still set, so no run can start from the old list and a post that
// ends meanwhile only sets m_reloadDue. The extra reload then happens once, however many posts
// ended. After the flag is cleared, later posts reload the list on their own.
QCoro::Task<void> NonSyncPageState::endRun(QPointer<NonSyncPageState> self) {
    co_await fetch(self);
    if (!self)
        co_return;
    self->m_isSyncing = false;
    emit self->changed();
    // A post of this till ended during the reload: the list may show it as
    // still being sent.
    if (self->m_reloadDue) {
        self->m_reloadDue = false;
        co_await fetch(self);
    }
}

QCoro::Task<void> NonSyncPageState::settleOne(long long sellId) {
    return settleRun(this, sellId);
}

// Marks an unknown sale as being on the back office without sending anything. Only a sale listed
// as unknown qualifies, so one that is waiting or being sent is ignored without a message.
QCoro::Task<void> NonSyncPageState::settleRun(QPointer<NonSyncPageState> self, long long sellId) {
    if (self->m_isSyncing || !self->m_askOnlineId)
        co_return;
    std::optional<SellModel> chosen;
    for (const SellModel& sell : self->m_sells)
        if (sell.id == sellId && self->isAnswerUnknown(sell))
            chosen = sell;
    if (!chosen)
        co_return;
    // Read before the question is asked: a reload during it replaces m_unknown and would leave
    // this iterator dangling.
    const auto marks = self->m_unknown.find(sellId);
    const bool taken = marks != self->m_unknown.end() && marks->second && marks->second->taken;
    const AskText ask = self->m_askOnlineId;
    const std::optional<std::string> typed = co_await ask(settleText(*chosen, taken));
    // No text at all means that the question was dismissed, which changes nothing; an empty text
    // is an answer and goes on.
    if (!self || !typed || self->m_isSyncing)
        co_return;
    const std::string trimmed = QString::fromStdString(*typed).trimmed().toStdString();
    std::optional<long long> onlineId;
    // Blanks alone count as empty and leave onlineId unset. "0", "-5" and "abc" are refused, so a
    // mistyped id is not taken for "no id".
    if (!trimmed.empty()) {
        onlineId = ReadRules::wholeNumber(trimmed);
        if (!onlineId || *onlineId <= 0) {
            ShellEvents::installed().showMessage(
                "Enter the back office's sale id as a whole number, or leave it empty.", MessageKind::error);
            co_return;
        }
    }
    const SaleRef ref{sellId, chosen->invoiceNo, self->m_onSqlServer};
    // Checked after the question, as a post of this sale may have begun while it was open.
    if (PostsInFlight::shared().isPosting(ref)) {
        ShellEvents::installed().showMessage("Invoice " + chosen->invoiceNo + " is being sent already.",
                                             MessageKind::error);
        co_return;
    }
    SyncMarks* store = self->m_marks;
    self->m_isSyncing = true;
    self->setLoading(true);
    const bool settled = co_await store->settle(ref, onlineId);
    // Shown before the page is checked, so the cashier learns the result even when the page has
    // been closed meanwhile.
    if (settled)
        ShellEvents::installed().showMessage(
            "Invoice " + chosen->invoiceNo + " is marked as on the back office" +
                (onlineId ? " under sale " + std::to_string(*onlineId) + "." : ", without its id."),
            MessageKind::success);
    else
        ShellEvents::installed().showMessage(
            "Invoice " + chosen->invoiceNo + " could not be marked as on the back office. Please try again.",
            MessageKind::error);
    if (!self)
        co_return;
    co_await endRun(self);
}

QCoro::Task<void> NonSyncPageState::openEdit(long long sellId) {
    return openEditRun(this, sellId);
}

// Reads the sale from the store again and opens the sales screen with it. It does not look at
// m_isSyncing, and a sale that is not found leaves the cashier on this page with an error text.
QCoro::Task<void> NonSyncPageState::openEditRun(QPointer<NonSyncPageState> self, long long sellId) {
    Log::line("openEdit called with orderId: " + std::to_string(sellId));
    self->m_isLoading = true;
    self->m_errorMessage.clear();
    emit self->changed();
    try {
        SellController controller;
        const std::vector<SellModel> found = co_await controller.getSells(sellId);
        if (found.empty()) {
            Log::line("No orders found for orderId: " + std::to_string(sellId));
            if (self) {
                self->m_isLoading = false;
                self->m_errorMessage = "No orders found.";
                emit self->changed();
            }
            co_return;
        }
        const Json map = OrderEditMap::build(found.front(), OrderEditMap::Variant::withPayments);
        // This screen is being replaced, so the page may be gone afterwards; that is why self is
        // checked again before the loading flag is cleared.
        ShellEvents::installed().replaceWith(Route{RouteNames::homeScreen, map, {}});
        if (self) {
            self->m_isLoading = false;
            emit self->changed();
        }
    } catch (const std::exception& e) {
        Log::line("❌ Error fetching orders: " + JsonUtil::exceptionText(e));
        if (self) {
            self->m_isLoading = false;
            self->m_errorMessage = loadFailed;
            emit self->changed();
        }
    }
}

// Does nothing when the page was made without a function for showing details.
void NonSyncPageState::_showOrderDetails(long long sellId) const {
    if (m_showOrderDetails)
        m_showOrderDetails(sellId);
}
