#pragma once

#include "state/non_sync/non_sync_page_state.h"

#include <QWidget>

class AppButton;
class QLabel;
class QStackedWidget;
class QTableWidget;

// The unsynchronised sales under the top bar: "Sync All Orders" and a table
// with each sale's edit, delete, view and sync buttons (each left out when
// the user's hidden features name it). What they do is the state's.
class NonSyncPage : public QWidget {
    Q_OBJECT
public:
    explicit NonSyncPage(QWidget* parent = nullptr);
    explicit NonSyncPage(NonSyncPageState* state, QWidget* parent = nullptr);

    NonSyncPageState* state() const { return m_state; }
    // The sales waiting to be sent, and apart those whose last send got no
    // answer (hidden while there are none).
    QTableWidget* table() const { return m_table; }
    QTableWidget* unknownTable() const { return m_unknownTable; }

    static void registerRoute();

signals:
    // The list was shown again after a load.
    void listShown();

private:
    void showList();
    QTableWidget* makeTable(const char* name, QWidget* parent);
    void fill(QTableWidget* table, const std::vector<SellModel>& sells);
    QWidget* actionsFor(QTableWidget* table, const SellModel& sell);

    NonSyncPageState* m_state;
    AppButton* m_syncAll = nullptr;
    QStackedWidget* m_pages = nullptr;
    QLabel* m_error = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_unknownHeading = nullptr;
    QLabel* m_marksNotice = nullptr;
    QTableWidget* m_unknownTable = nullptr;
};
