/*
 * Lays out a table with a page-size box above it, a loading line, and a strip of page buttons
 * below. The paging itself lives in the PagedListState: the controls only ask it to change page or
 * size, and its pageChanged signal brings showStrip() back to redraw them from its new values. The
 * state is therefore the one source for what the controls show.
 */
#include "screens/widgets/paged_table.h"

#include "screens/widgets/button_style.h"
#include "state/paging/paged_list_state.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

PagedTable::PagedTable(PagedListState* state, const QStringList& headers, QWidget* parent)
    : QWidget(parent), m_state(state) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_topRow = new QHBoxLayout();
    m_topRow->addStretch();
    m_pageSize = new QComboBox(this);
    m_pageSize->setObjectName("PageSize");
    for (int size : PagedListState::pageSizes())
        m_pageSize->addItem(QStringLiteral("%1 items").arg(size), size);
    m_pageSize->setCurrentIndex(m_pageSize->findData(static_cast<int>(m_state->itemsPerPage())));
    m_topRow->addWidget(m_pageSize);
    column->addLayout(m_topRow);
    // activated fires only for a choice the user makes, so when showStrip() sets the index from
    // code, no new request goes back to the state.
    connect(m_pageSize, &QComboBox::activated, this, [this](int index) {
        const QVariant size = m_pageSize->itemData(index);
        // An entry without data is passed on as no size at all rather than as 0.
        m_state->changeItemsPerPage(size.isValid() ? std::optional<int>(size.toInt()) : std::nullopt);
    });

    m_loading = new QProgressBar(this);
    m_loading->setObjectName("Loading");
    // An empty range makes the bar a busy indicator with no percentage.
    m_loading->setRange(0, 0);
    m_loading->setTextVisible(false);
    m_loading->setFixedHeight(4);
    // A load may already be running when the table is built; the signal connected below tells only
    // of later changes.
    m_loading->setVisible(m_state->isLoading());
    column->addWidget(m_loading);
    connect(m_state, &PagedListState::loadingChanged, m_loading, &QWidget::setVisible);

    m_table = new QTableWidget(0, static_cast<int>(headers.size()), this);
    m_table->setObjectName("Table");
    m_table->setHorizontalHeaderLabels(headers);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    column->addWidget(m_table, 1);

    auto* stripRow = new QHBoxLayout();
    stripRow->addStretch();
    m_previous = new QPushButton(QStringLiteral("‹"), this);
    m_previous->setObjectName("previous");
    m_previous->setToolTip(QStringLiteral("previous"));
    stripRow->addWidget(m_previous);
    m_strip = new QWidget(this);
    new QHBoxLayout(m_strip);
    m_strip->layout()->setContentsMargins(0, 0, 0, 0);
    stripRow->addWidget(m_strip);
    m_next = new QPushButton(QStringLiteral("›"), this);
    m_next->setObjectName("next");
    m_next->setToolTip(QStringLiteral("next"));
    stripRow->addWidget(m_next);
    stripRow->addStretch();
    column->addLayout(stripRow);
    connect(m_previous, &QPushButton::clicked, this,
            [this] { m_state->changePage(m_state->currentPage() - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { m_state->changePage(m_state->currentPage() + 1); });
    connect(m_state, &PagedListState::pageChanged, this, &PagedTable::showStrip);
    // Draws the first strip, as no pageChanged has reached this widget yet.
    showStrip();
}

void PagedTable::showStrip() {
    // A size that is not in the list gives index -1, which leaves the box with nothing selected.
    m_pageSize->setCurrentIndex(m_pageSize->findData(static_cast<int>(m_state->itemsPerPage())));
    m_previous->setEnabled(m_state->canGoBack());
    m_next->setEnabled(m_state->canGoForward());
    QLayout* row = m_strip->layout();
    // The pressed page button may be the one asking: it goes once its
    // signal has returned.
    while (QLayoutItem* item = row->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            // Detached at once, so the old buttons are no longer found by name among the strip's
            // children while they await deletion.
            old->setParent(nullptr);
            old->deleteLater();
        }
        // takeAt() hands over the layout item, which is separate from its widget and can go
        // straight away.
        delete item;
    }
    const QString primary = ButtonStyle::primaryColor().name();
    for (long long page : m_state->strip()) {
        // A 0 in the strip stands for a run of skipped pages and becomes a plain label that cannot
        // be pressed.
        if (page == 0) {
            auto* gap = new QLabel(QStringLiteral("..."), m_strip);
            gap->setObjectName("...");
            row->addWidget(gap);
            continue;
        }
        const QString number = QString::number(page);
        auto* button = new QPushButton(number, m_strip);
        button->setObjectName(number);
        button->setFixedSize(36, 36);
        const bool current = page == m_state->currentPage();
        button->setStyleSheet(current ? QStringLiteral("QPushButton { border-radius: 18px; background: %1; "
                                                       "color: white; font-weight: bold; }")
                                            .arg(primary)
                                      : QStringLiteral("QPushButton { border-radius: 18px; "
                                                       "background: transparent; }"));
        // The page is captured by value: each button keeps its own number after the loop has moved
        // on.
        connect(button, &QPushButton::clicked, this, [this, page] { m_state->changePage(page); });
        row->addWidget(button);
    }
}
