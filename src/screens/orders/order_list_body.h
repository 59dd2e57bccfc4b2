#pragma once

#include <QStackedWidget>
#include <QString>

class OrderListState;
class QLabel;

// The body the order lists share: a progress ring while the list loads, the
// "Message" label for a load error or an empty list, else the list itself.
class OrderListBody : public QStackedWidget {
public:
    // How the message reads and looks; the error's text is the state's.
    struct Looks {
        QString errorStyle;
        QString emptyText;
        QString emptyStyle;
    };

    OrderListBody(Looks looks, QWidget* parent);

    // The widget that shows the entries; called once, after construction.
    void setList(QWidget* list);
    // The page for the state: `empty` when there is no entry to list.
    void showFor(const OrderListState& state, bool empty);

private:
    Looks m_looks;
    QLabel* m_message;
};
