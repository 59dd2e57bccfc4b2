#pragma once

#include <QWidget>

class QLabel;
class QStackedWidget;
class QTableWidget;
class QVBoxLayout;
class ViewOrderState;

// One stored sale, read-only: the invoice figures, customer, waiter and
// table, and the lines. Placed by its host in an OrderSheet.
class ViewOrder : public QWidget {
    Q_OBJECT
public:
    explicit ViewOrder(long long id, QWidget* parent = nullptr);

    ViewOrderState& state() const { return *m_state; }

private:
    void showSale();
    void showPeople();
    void showLines();

    ViewOrderState* m_state;
    QStackedWidget* m_body;
    QLabel* m_missing;
    QWidget* m_figures;
    QWidget* m_people;
    QStackedWidget* m_lines;
    QLabel* m_linesText;
    QTableWidget* m_table;
};
