#pragma once

#include "shell/screen_outcome.h"
#include "state/load_backend_widget/cards/card_list_model.h"
#include "state/load_backend_widget/tab_kinds/reference_tab_kind.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>
#include <string>

class Settings;

// The state of a reference-data tab of the load-data screen: the stored
// records of its kind as cards, the loading flag, and the tab's three
// actions (read, load from the back office, "Delete All"). Made afresh each
// time the tab is shown. A run the tab started owns what it uses and reaches
// the state only through a guard: once the tab is gone its store writes run
// to their end and everything after them (a new reading, redraws) is dropped.
class ReferenceApiWidgetState : public QObject {
    Q_OBJECT
public:
    explicit ReferenceApiWidgetState(const ReferenceTabKind& kind, Settings* settings = nullptr,
                                     QObject* parent = nullptr);

    const ReferenceTabKind& kind() const { return m_kind; }
    bool isLoading() const { return m_loading; }
    CardListModel* cards() { return &m_cards; }
    std::optional<long long> selectedId() const { return m_cards.selectedId(); }

    // What a fresh tab starts without waiting: the reading of its records
    // (and, for the taxonomies, of the chosen category). Failures are logged.
    virtual void start();

    // Reads the stored records; a failure keeps the list and is logged.
    QCoro::Task<void> loadRecords();
    // "Load From Online": the controller's load, then a new reading. A failed
    // load comes back as an error message for the message bar (the
    // controller has written its console line).
    QCoro::Task<ScreenOutcome> loadFromOnline();
    // "Delete All": empties the kind's table in the chosen store, then reads again.
    QCoro::Task<void> deleteAll();

    // A tap on a card (the taxonomies: choose or drop the sales screen's
    // starting category).
    virtual void tapCard(long long id);

signals:
    void loadingChanged(bool loading);
    void recordsChanged();
    void selectionChanged();

protected:
    Settings& settings();
    void setLoading(bool loading);
    void setSelectedId(std::optional<long long> id);
    // Takes a new reading's cards and clears the loading flag, in one step.
    virtual void applyCards(std::vector<Card> cards);

    static QCoro::Task<void> read(QPointer<ReferenceApiWidgetState> self, const ReferenceTabKind& kind);

private:
    static QCoro::Task<ScreenOutcome> load(QPointer<ReferenceApiWidgetState> self,
                                           const ReferenceTabKind& kind);
    static QCoro::Task<void> empty(QPointer<ReferenceApiWidgetState> self, const ReferenceTabKind& kind);

    const ReferenceTabKind& m_kind;
    Settings* m_settings;
    CardListModel m_cards;
    bool m_loading = false;
};
