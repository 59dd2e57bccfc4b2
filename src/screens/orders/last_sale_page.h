#pragma once

#include <QWidget>

class LastSalePageState;
class OrderListBody;
class QLabel;
class QLineEdit;
class QTableWidget;
class TicketPrinter;

// The last synchronised sales: a search by invoice number over a table of
// ten rows with edit, delete, view, reprint and bill modify per row.
class LastSalePage : public QWidget {
    Q_OBJECT
public:
    // Without a state, one on `printer` (the saved printers when none).
    explicit LastSalePage(LastSalePageState* state = nullptr, QWidget* parent = nullptr, TicketPrinter* printer = nullptr);

    LastSalePageState& state() const { return *m_state; }
    QTableWidget* table() const { return m_table; }
    QLineEdit* searchField() const { return m_search; }

    static void registerRoute();

signals:
    void rowsShown();

private:
    void showState();
    void showRows();
    QWidget* actions(int row);

    LastSalePageState* m_state;
    QLineEdit* m_search;
    OrderListBody* m_body;
    QTableWidget* m_table;
};
