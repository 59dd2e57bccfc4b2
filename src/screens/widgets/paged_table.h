#pragma once

#include <QWidget>

class PagedListState;
class QComboBox;
class QHBoxLayout;
class QProgressBar;
class QPushButton;
class QTableWidget;

// A server-paged table over a PagedListState: the page-size selector
// ("PageSize"), a thin progress bar while loading ("Loading"), the table
// ("Table") and the page strip with its arrows ("previous", "next"), page
// buttons named by their number and "..." for a gap. The screen fills the
// table's rows.
class PagedTable : public QWidget {
    Q_OBJECT
public:
    PagedTable(PagedListState* state, const QStringList& headers, QWidget* parent = nullptr);

    QTableWidget* table() const { return m_table; }
    QComboBox* pageSize() const { return m_pageSize; }
    // The row above the table that holds the selector (a screen may add to it).
    QHBoxLayout* topRow() const { return m_topRow; }

private:
    void showStrip();

    PagedListState* m_state;
    QHBoxLayout* m_topRow;
    QComboBox* m_pageSize;
    QProgressBar* m_loading;
    QTableWidget* m_table;
    QWidget* m_strip;
    QPushButton* m_previous;
    QPushButton* m_next;
};
