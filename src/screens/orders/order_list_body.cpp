/*
 * Picks one of three stacked pages from an order list's state. The constructor adds the ring and
 * the message, setList adds the caller's list, and showFor switches between them.
 */
#include "screens/orders/order_list_body.h"

#include "screens/widgets/progress_ring.h"
#include "state/orders/order_list_state.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
// These values are stack indexes, so they must follow the order of the addWidget calls: 0 and 1 in
// the constructor, 2 in setList.
enum Page { busyPage, messagePage, listPage };
}

OrderListBody::OrderListBody(Looks looks, QWidget* parent)
    : QStackedWidget(parent), m_looks(std::move(looks)) {
    auto* busy = new QWidget(this);
    (new QVBoxLayout(busy))->addWidget(new ProgressRing(48, 4, QColor(0xFF05549B), busy), 0, Qt::AlignCenter);
    addWidget(busy);
    m_message = new QLabel(this);
    m_message->setObjectName("Message");
    m_message->setAlignment(Qt::AlignCenter);
    addWidget(m_message);
}

void OrderListBody::setList(QWidget* list) {
    addWidget(list);
}

// Loading wins over an error, and an error over an empty list, so entries already held stay hidden
// while an error text is set.
void OrderListBody::showFor(const OrderListState& state, bool empty) {
    if (state.isLoading()) {
        setCurrentIndex(busyPage);
    } else if (!state.errorText().empty()) {
        m_message->setText(QString::fromStdString(state.errorText()));
        m_message->setStyleSheet(m_looks.errorStyle);
        setCurrentIndex(messagePage);
    } else if (empty) {
        m_message->setText(m_looks.emptyText);
        m_message->setStyleSheet(m_looks.emptyStyle);
        setCurrentIndex(messagePage);
    } else {
        setCurrentIndex(listPage);
    }
}
