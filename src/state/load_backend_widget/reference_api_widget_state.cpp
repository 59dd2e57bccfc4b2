/*
 * Runs a tab's reading, download and table deletion as coroutines, and keeps the chosen category
 * in step with the settings. The public methods hand a guard and the kind to static coroutines,
 * which test the guard again after a wait before touching the tab. Download and a successful
 * deletion both end in read, which passes new cards to applyCards or logs the failure and leaves
 * the old ones. The loading flag spans each run, and its signal goes out on a change or with new
 * cards.
 */
#include "state/load_backend_widget/reference_api_widget_state.h"

#include "database/store_status.h"
#include "database/stores.h"
#include "database/table_delete_service.h"
#include "helpers/json.h"
#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"

ReferenceApiWidgetState::ReferenceApiWidgetState(const ReferenceTabKind& kind, Settings* settings,
                                                 QObject* parent)
    : QObject(parent), m_kind(kind), m_settings(settings), m_cards(this) {}

Settings& ReferenceApiWidgetState::settings() {
    return m_settings ? *m_settings : Settings::instance();
}

void ReferenceApiWidgetState::start() {
    // The task is not awaited: it runs to its first suspension and goes on by itself, so the
    // category below may be set before the cards arrive.
    loadRecords();
    if (m_kind.selectsCategory) {
        try {
            setSelectedId(settings().getInt(SettingsKeys::selectedCategoryId));
        } catch (const std::exception& e) {
            Log::line(std::string("❌ Error loading the selected category: ") + e.what());
        }
    }
}

void ReferenceApiWidgetState::setLoading(bool loading) {
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged(loading);
}

void ReferenceApiWidgetState::setSelectedId(std::optional<long long> id) {
    if (id == m_cards.selectedId())
        return;
    m_cards.setSelectedId(id);
    emit selectionChanged();
}

void ReferenceApiWidgetState::applyCards(std::vector<Card> cards) {
    m_cards.setCards(std::move(cards));
    // Lowered before either signal, so a slot on recordsChanged already sees isLoading() as false.
    m_loading = false;
    emit recordsChanged();
    emit loadingChanged(false);
}

QCoro::Task<void> ReferenceApiWidgetState::loadRecords() {
    return read(QPointer(this), m_kind);
}

QCoro::Task<ScreenOutcome> ReferenceApiWidgetState::loadFromOnline() {
    return load(QPointer(this), m_kind);
}

QCoro::Task<void> ReferenceApiWidgetState::deleteAll() {
    return empty(QPointer(this), m_kind);
}

// Static, so the coroutine frame holds a copy of the guard instead of a bare this. The kind is
// held by reference only and must outlive the run.
QCoro::Task<void> ReferenceApiWidgetState::read(QPointer<ReferenceApiWidgetState> self,
                                                const ReferenceTabKind& kind) {
    if (!self)
        co_return;
    self->setLoading(true);
    std::optional<std::string> failure;
    std::vector<Card> cards;
    try {
        cards = co_await kind.read();
    } catch (const std::exception& e) {
        failure = JsonUtil::exceptionText(e);
    }
    // The tab may have been destroyed during the wait; its cards are then dropped, and a failure
    // goes unlogged.
    if (!self)
        co_return;
    if (failure) {
        self->setLoading(false);
        Log::line("❌ Error loading " + std::string(kind.words) + ": " + *failure);
        co_return;
    }
    self->applyCards(std::move(cards));
}

QCoro::Task<ScreenOutcome> ReferenceApiWidgetState::load(QPointer<ReferenceApiWidgetState> self,
                                                         const ReferenceTabKind& kind) {
    if (self)
        self->setLoading(true);
    // The controller writes its own lines, the failure's among them.
    const DownloadResult result = co_await kind.download();
    // Also done after a failed download, so the list shows what the store holds by then.
    if (self)
        co_await read(self, kind);
    if (self)
        self->setLoading(false);
    if (result.error)
        co_return ScreenOutcome::message(
            "❌ Error fetching online " + std::string(kind.words) + ": " + *result.error, MessageKind::error);
    co_return ScreenOutcome::done();
}

QCoro::Task<void> ReferenceApiWidgetState::empty(QPointer<ReferenceApiWidgetState> self,
                                                 const ReferenceTabKind& kind) {
    if (self)
        self->setLoading(true);
    try {
        const Json status = co_await Stores::tableDeleteService().deleteTable(kind.table);
        if (StoreStatus::isSuccess(status)) {
            Log::line(kind.deleted);
            if (self)
                co_await read(self, kind);
        } else {
            std::string line = kind.deleteFailed;
            if (kind.deleteFailedAddsMessage)
                line += status.value("message", "");
            Log::line(line);
        }
    } catch (const std::exception& e) {
        Log::line(kind.deleteError + JsonUtil::exceptionText(e));
    }
    // Needed where the deletion failed or threw, as no read has run to lower the flag; after a
    // read it normally changes nothing.
    if (self)
        self->setLoading(false);
}

void ReferenceApiWidgetState::tapCard(long long id) {
    if (!m_kind.selectsCategory)
        return;
    // Tapping the chosen card drops the choice: with 7 chosen, 7 clears it and 9 replaces it. No
    // choice is saved by removing the key.
    const std::optional<long long> chosen = selectedId() == id ? std::nullopt : std::optional<long long>(id);
    setSelectedId(chosen);
    // Saved after the redraw; a failed write is only logged.
    try {
        if (chosen)
            settings().setInt(SettingsKeys::selectedCategoryId, *chosen);
        else
            settings().remove(SettingsKeys::selectedCategoryId);
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error saving the selected category: ") + e.what());
    }
}
