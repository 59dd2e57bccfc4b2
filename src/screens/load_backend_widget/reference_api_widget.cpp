/*
 * Builds a tab with two buttons above a stack of three pages: a progress ring, the empty text and
 * the card list. The public constructor makes the state, lets the protected one lay out the
 * controls, then calls begin(), which connects the state's signals before starting it. From then
 * on redraw() picks the page from the state's loading flag and row count, while button presses and
 * card clicks go to the state.
 */
#include "screens/load_backend_widget/reference_api_widget.h"

#include "screens/load_backend_widget/card_delegate.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/button_style.h"
#include "screens/widgets/progress_ring.h"
#include "state/load_backend_widget/reference_api_widget_state.h"
#include "shell/shell_events.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

ReferenceApiWidget::ReferenceApiWidget(const ReferenceTabKind& kind, QWidget* parent)
    : ReferenceApiWidget(new ReferenceApiWidgetState(kind), parent) {
    begin();
}

ReferenceApiWidget::ReferenceApiWidget(ReferenceApiWidgetState* state, QWidget* parent)
    : QWidget(parent), m_state(state) {
    // The widget owns the state from here, so the lambdas below can use m_state for as long as the
    // tab lives.
    m_state->setParent(this);
    setObjectName(QString::fromUtf8(m_state->kind().title));
    m_column = new QVBoxLayout(this);
    m_buttons = new QHBoxLayout();
    m_column->addLayout(m_buttons);

    AppButtonOptions load;
    load.label = tr("Load From Online");
    load.onPressed = [this] { _loadFromOnline(); };
    m_loadButton = new AppButton(load, this);
    m_loadButton->setObjectName("Load From Online");
    m_buttons->addWidget(m_loadButton);
    m_buttons->addStretch();
    AppButtonOptions wipe;
    wipe.label = tr("Delete All");
    wipe.type = ButtonType::danger;
    wipe.onPressed = [this] { m_state->deleteAll(); };
    m_deleteButton = new AppButton(wipe, this);
    m_deleteButton->setObjectName("Delete All");
    m_buttons->addWidget(m_deleteButton);

    m_pages = new QStackedWidget(this);
    auto* busy = new QWidget(m_pages);
    auto* busyLayout = new QVBoxLayout(busy);
    busyLayout->addWidget(new ProgressRing(40, 4, ButtonStyle::primaryColor(), busy), 0, Qt::AlignCenter);
    // Added first, so this page has index 0, which redraw() and isShowingProgress() rely on.
    m_pages->addWidget(busy);
    m_empty = new QLabel(QString::fromUtf8(m_state->kind().emptyText), m_pages);
    QFont font = m_empty->font();
    font.setPixelSize(16);
    m_empty->setFont(font);
    m_empty->setAlignment(Qt::AlignCenter);
    m_pages->addWidget(m_empty);

    // Model and view, as a list can hold thousands of records.
    m_view = new QListView(m_pages);
    m_view->setObjectName("Cards");
    m_view->setViewMode(QListView::IconMode);
    m_view->setFlow(QListView::LeftToRight);
    m_view->setWrapping(true);
    m_view->setResizeMode(QListView::Adjust);
    m_view->setMovement(QListView::Static);
    // The view measures one card and uses that size for the rest, so the delegate must give every
    // card the same size.
    m_view->setUniformItemSizes(true);
    m_view->setSpacing(5); // 10 between two cards
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setItemDelegate(new CardDelegate(m_state->kind().cardWidth, m_view));
    m_view->setModel(m_state->cards());
    connect(m_view, &QListView::clicked, this, [this](const QModelIndex& index) {
        const QVariant id = index.data(CardListModel::IdRole);
        // A card without an id takes no tap; converting the invalid value would pass 0 as if it
        // were a record's id.
        if (id.isValid())
            m_state->tapCard(id.toLongLong());
    });
    m_pages->addWidget(m_view);
    m_column->addWidget(m_pages, 1);
}

// A subclass calls this from its own constructor, because redraw() is virtual and during this
// class's construction would reach only the version here.
void ReferenceApiWidget::begin() {
    connect(m_state, &ReferenceApiWidgetState::loadingChanged, this, &ReferenceApiWidget::redraw);
    connect(m_state, &ReferenceApiWidgetState::recordsChanged, this, &ReferenceApiWidget::redraw);
    // A selection leaves the page as it is, so a repaint is enough. It goes to the viewport, where
    // the list paints its cards.
    connect(m_state, &ReferenceApiWidgetState::selectionChanged, m_view->viewport(),
            qOverload<>(&QWidget::update));
    m_state->start();
    // Sets the first page even if start() gave no signal.
    redraw();
}

void ReferenceApiWidget::redraw() {
    // Loading comes first: with 200 rows stored, a new load still shows the ring, not the cards.
    if (m_state->isLoading())
        m_pages->setCurrentIndex(0);
    else if (m_state->cards()->rowCount() == 0)
        m_pages->setCurrentWidget(m_empty);
    else
        m_pages->setCurrentWidget(m_view);
}

bool ReferenceApiWidget::isShowingEmptyText() const {
    return m_pages->currentWidget() == m_empty;
}

bool ReferenceApiWidget::isShowingProgress() const {
    return m_pages->currentIndex() == 0;
}

QCoro::Task<void> ReferenceApiWidget::_loadFromOnline() {
    // The tab may be deleted while the load is awaited, so after that only this guarded pointer is
    // used to reach it.
    QPointer<ReferenceApiWidget> self(this);
    const ScreenOutcome outcome = co_await m_state->loadFromOnline();
    // The failure is told even when the tab was left meanwhile.
    ShellEvents::installed().show(outcome);
    if (self)
        emit self->loadFinished();
}
