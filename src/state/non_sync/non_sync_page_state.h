#pragma once

#include "controller/sale_poster.h"
#include "controller/sale_posting.h"
#include "controller/sync_marks.h"
#include "helpers/json.h"
#include "model/sell_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The unsynchronised sales: lists them, sends them to the back office again,
// one or all, and marks each accepted one synchronised in the chosen store.
// A sale whose last send got no answer ("answer unknown", on this till or
// another on the store) may already be on the back office: it is listed
// apart, "Sync All" skips it, sending it alone asks the cashier first, and
// "It is on the back office" settles it. A sale this till is sending now is
// no such sale: it is listed as being sent, counted apart by "Sync All", and
// the list reloads when its post ends.
class NonSyncPageState : public QObject {
    Q_OBJECT
public:
    // Shows the order view of a stored sale, by its local id (the screen
    // opens its sheet).
    using OrderDetails = std::function<void(long long)>;
    // Asks the cashier the question; true to go on.
    using Confirm = std::function<QCoro::Task<bool>(std::string question)>;
    // Asks the question with a text field: what was typed, none when the
    // cashier cancelled.
    using AskText = std::function<QCoro::Task<std::optional<std::string>>(std::string question)>;

    // Without a confirmation nothing "answer unknown" is sent, and without
    // the text question nothing is settled; without a poster or marks, the
    // back office and the store's marks.
    explicit NonSyncPageState(OrderDetails showOrderDetails = {}, QObject* parent = nullptr,
                              Confirm confirm = {}, SalePoster* poster = nullptr, SyncMarks* marks = nullptr,
                              AskText askOnlineId = {});

    // Loads the unsynchronised sales (and ends the loading state).
    QCoro::Task<void> _fetchSells();
    // Sends one sale again (asking first when its answer is unknown), says
    // how it went, then reloads the list. Ignored while a sync runs.
    QCoro::Task<void> syncOne(long long sellId);
    // Sends every listed sale but those whose answer is unknown or that this
    // till is sending now, newest first, says how many were sent, failed,
    // skipped and are being sent, then reloads. A refused or failed post
    // does not end the run; one that the till's close kept from leaving
    // does, saying that the till was closing, as no post of it begins from
    // the first close. Ignored while a sync runs.
    QCoro::Task<void> _syncAllOrders();
    // "It is on the back office" for an "answer unknown" sale: asks for the
    // back office's sale id (optional) and marks the sale synchronised (under
    // that id; without one it is never sent again), then reloads. Ignored
    // while a sync runs.
    QCoro::Task<void> settleOne(long long sellId);
    // Reads the sale again and replaces this screen with the sales screen
    // opened with its order edit map (payments included).
    QCoro::Task<void> openEdit(long long sellId);
    void _showOrderDetails(long long sellId) const;

    // Every unsynchronised sale, newest first.
    const std::vector<SellModel>& sells() const { return m_sells; }
    // The last send got no answer (or another till's send of it runs), or
    // the sale was settled without its id: it may be on the back office.
    bool isAnswerUnknown(const SellModel& sell) const;
    // A post of the sale by this till ran when the list was loaded.
    bool isBeingSent(const SellModel& sell) const;
    // What the list says of an "answer unknown" sale or one being sent beside
    // it; empty for others.
    std::string noteOf(const SellModel& sell) const;
    // sells() split in two, in order: those being sent are among the waiting.
    std::vector<SellModel> waitingSells() const;
    std::vector<SellModel> unknownSells() const;
    bool isLoading() const { return m_isLoading; }
    bool isSyncing() const { return m_isSyncing; }
    const std::string& errorMessage() const { return m_errorMessage; }
    // What the marks had to tell once (a damaged marks file and the sales it
    // left "answer unknown"), kept while the page lives; empty when nothing.
    const std::string& marksNotice() const { return m_marksNotice; }

    // The sell payload sent for a stored sale.
    static Json syncPayload(const SellModel& sell);
    // The server took the sale: "success" is the number 1.
    static bool isSynced(const Json& answer);
    // "$12.50".
    static std::string totalText(double total);
    // What the cashier is asked before a sale whose answer is unknown is sent.
    static std::string confirmText(const SellModel& sell);
    // What "It is on the back office" asks; `taken` when the sale's answer
    // said that its number is taken.
    static std::string settleText(const SellModel& sell, bool taken);
    // The sale's online id, or "New Sell".
    static std::string onlineIdText(const SellModel& sell);
    // What the list says beside a sale this till is sending now.
    static constexpr const char* beingSentText = "being sent now";

signals:
    void changed();

private:
    // What became of one listed sale in a sync.
    struct Synced {
        enum class Kind { sent, failed, skipped, sending, gone, stopped } kind = Kind::gone;
        std::string failure;
    };
    static QCoro::Task<Synced> syncOrder(SalePosting posting, SellModel listed, bool anyway);
    static QCoro::Task<void> fetch(QPointer<NonSyncPageState> self);
    static QCoro::Task<void> openEditRun(QPointer<NonSyncPageState> self, long long sellId);
    static QCoro::Task<void> syncRun(QPointer<NonSyncPageState> self, std::vector<SellModel> sells, bool all);
    static QCoro::Task<void> settleRun(QPointer<NonSyncPageState> self, long long sellId);
    // The reload that ends a run, and the run's end.
    static QCoro::Task<void> endRun(QPointer<NonSyncPageState> self);
    // Reloads the list once this till's post of the sale has ended.
    static QCoro::Task<void> reloadWhenSent(QPointer<NonSyncPageState> self, SaleRef sale);
    void setLoading(bool loading);

    OrderDetails m_showOrderDetails;
    Confirm m_confirm;
    SalePoster* m_poster;
    SyncMarks* m_marks;
    AskText m_askOnlineId;
    std::vector<SellModel> m_sells;
    // The "answer unknown" sales, with their marks.
    std::map<long long, std::optional<SyncMarks::Row>> m_unknown;
    // The sales this till was sending when the list was loaded, and the
    // posts (by SaleRef::entry()) whose end a reload waits for.
    std::set<long long> m_sending;
    std::set<std::string> m_awaited;
    // Such a post ended while a run was under way.
    bool m_reloadDue = false;
    // The store family the list was read from.
    bool m_onSqlServer = false;
    bool m_isLoading = true;
    bool m_isSyncing = false;
    std::string m_errorMessage;
    std::string m_marksNotice;
};
