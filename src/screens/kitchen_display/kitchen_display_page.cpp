#include "screens/kitchen_display/kitchen_display_page.h"

#include "helpers/log.h"
#include "screens/app_navigator.h"
#include "screens/kitchen_display/arrival_popup.h"
#include "screens/kitchen_display/masonry_layout.h"
#include "screens/kitchen_display/order_card.h"
#include "screens/widgets/progress_ring.h"
#include "shell/route_names.h"
#include "shell/shell_events.h"
#include "state/kitchen_display/calls/lan_waiter_sender.h"
#include "state/kitchen_display/calls/shared_card_calls.h"
#include "state/kitchen_display/kitchen_display_page_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int pullDistance = 80;

QLabel* label(const QString& text, QWidget* parent, const char* name = nullptr, int points = 0,
              bool bold = false) {
    auto* l = new QLabel(text, parent);
    if (name)
        l->setObjectName(name);
    QFont font = l->font();
    if (points > 0)
        font.setPointSize(points);
    font.setBold(bold);
    l->setFont(font);
    return l;
}

} // namespace

OrderCardState::Collaborators KitchenDisplayPage::production() {
    OrderCardState::Collaborators with;
    with.senders = LanWaiterSender::factory();
    return with;
}

void KitchenDisplayPage::registerRoute() {
    AppNavigator::registerRoute(RouteNames::kitchenDisplayPage, [](const Json& arguments) -> QWidget* {
        std::optional<QString> title;
        std::optional<QString> message;
        if (arguments.is_object()) {
            if (auto t = arguments.find("title"); t != arguments.end() && t->is_string())
                title = QString::fromStdString(t->get<std::string>());
            if (auto m = arguments.find("message"); m != arguments.end() && m->is_string())
                message = QString::fromStdString(m->get<std::string>());
        }
        return new KitchenDisplayPage(title, message);
    });
}

KitchenDisplayPage::KitchenDisplayPage(std::optional<QString> title, std::optional<QString> message,
                                       OrderCardState::Collaborators cards, QWidget* parent)
    : KitchenDisplayPage(std::move(title), std::move(message), std::move(cards),
                         new KitchenDisplayPageState(), parent) {}

KitchenDisplayPage::KitchenDisplayPage(std::optional<QString> title, std::optional<QString> message,
                                       OrderCardState::Collaborators cards, KitchenDisplayPageState* state,
                                       QWidget* parent)
    : QWidget(parent), m_title(std::move(title)), m_message(std::move(message)), m_with(std::move(cards)),
      m_state(state) {
    m_state->setParent(this);
    // The cards built or reloaded together read the store together.
    if (m_with.calls)
        m_with.calls = std::make_shared<SharedCardCalls>(m_with.calls);
    setObjectName("KitchenDisplayPage");
    build();
    connect(m_state, &KitchenDisplayPageState::ordersChanged, this, &KitchenDisplayPage::showOrders);
    connect(m_state, &KitchenDisplayPageState::settingsChanged, this, &KitchenDisplayPage::showSettings);
    showSettings();
    refresh(false);
}

KitchenDisplayPage::~KitchenDisplayPage() {
    // The cards go with the page: their places need no more building.
    m_grid->setArranged(nullptr);
}

void KitchenDisplayPage::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // One sheet for the whole display: a sheet per widget costs a style of
    // its own for each of thousands of widgets.
    setStyleSheet(QStringLiteral("#KitchenHeader, #KitchenHeader QLabel, #KitchenHeader QToolButton "
                                 "{ background: #263238; color: white; }\n") +
                  OrderCard::styleSheet());
    auto* header = new QWidget(this);
    header->setObjectName("KitchenHeader");
    auto* headerRow = new QHBoxLayout(header);
    headerRow->addWidget(label(tr("KITCHEN DISPLAY SYSTEM"), header, "Title", 18, true));
    headerRow->addStretch();
    auto headerButton = [&](const QString& tip, QStyle::StandardPixmap icon, auto action) {
        auto* button = new QToolButton(header);
        button->setObjectName(tip);
        button->setToolTip(tip);
        button->setIcon(style()->standardIcon(icon));
        connect(button, &QToolButton::clicked, this, action);
        headerRow->addWidget(button);
    };
    headerButton(tr("Design"), QStyle::SP_FileDialogDetailedView, [this] { m_state->toggleSettings(); });
    headerButton(tr("Refresh Orders"), QStyle::SP_BrowserReload, [this] { refresh(false); });
    headerButton(tr("Return Home"), QStyle::SP_ArrowBack, [] { ShellEvents::installed().goBack(); });
    layout->addWidget(header);

    m_settings = new QFrame(this);
    m_settings->setObjectName("DisplaySettings");
    auto* settings = new QVBoxLayout(m_settings);
    settings->addWidget(label(tr("Display Settings"), m_settings, nullptr, 14, true));
    auto* columnsRow = new QHBoxLayout();
    columnsRow->addWidget(label(tr("Columns:"), m_settings));
    m_columns = new QSlider(Qt::Horizontal, m_settings);
    m_columns->setObjectName("ColumnsSlider");
    m_columns->setRange(10, 100); // tenths, so the thumb can stand between stops
    columnsRow->addWidget(m_columns, 1);
    m_columnsValue = label(QString(), m_settings, "ColumnsValue");
    columnsRow->addWidget(m_columnsValue);
    settings->addLayout(columnsRow);
    connect(m_columns, &QSlider::valueChanged, this, [this](int value) {
        if (m_columns->signalsBlocked())
            return;
        const double snapped = KitchenDisplayPageState::snapColumnSlider(value / 10.0);
        m_state->setColumnSlider(snapped);
    });
    auto* fontRow = new QHBoxLayout();
    fontRow->addWidget(label(tr("Font Size:"), m_settings));
    m_font = new QSlider(Qt::Horizontal, m_settings);
    m_font->setObjectName("FontSlider");
    m_font->setRange(2, 12); // halves of the size: 4 to 24 in steps of 2
    fontRow->addWidget(m_font, 1);
    m_fontValue = label(QString(), m_settings, "FontValue");
    fontRow->addWidget(m_fontValue);
    settings->addLayout(fontRow);
    connect(m_font, &QSlider::valueChanged, this, [this](int value) {
        if (!m_font->signalsBlocked())
            m_state->setFontSize(value * 2.0);
    });
    auto* reset = new QPushButton(tr("Reset to Defaults"), m_settings);
    reset->setObjectName("Reset to Defaults");
    connect(reset, &QPushButton::clicked, this, [this] { m_state->resetToDefaults(); });
    settings->addWidget(reset, 0, Qt::AlignLeft);
    layout->addWidget(m_settings);

    m_body = new QStackedWidget(this);
    auto* busy = new QWidget(m_body);
    auto* busyLayout = new QVBoxLayout(busy);
    auto* ring = new ProgressRing(48, 4, QColor("#2196F3"), busy);
    ring->setObjectName("Loading");
    busyLayout->addWidget(ring, 0, Qt::AlignCenter);
    m_body->addWidget(busy);
    auto* empty = new QWidget(m_body);
    empty->setObjectName("EmptyState");
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch();
    emptyLayout->addWidget(label(QStringLiteral("☰"), empty, nullptr, 48), 0, Qt::AlignCenter);
    emptyLayout->addWidget(label(tr("No Active Orders"), empty, nullptr, 20, true), 0, Qt::AlignCenter);
    emptyLayout->addWidget(label(tr("New orders will appear here automatically"), empty), 0, Qt::AlignCenter);
    emptyLayout->addStretch();
    m_body->addWidget(empty);
    auto* gridPage = new QWidget(m_body);
    auto* gridPageLayout = new QVBoxLayout(gridPage);
    gridPageLayout->setContentsMargins(0, 0, 0, 0);
    m_pullIndicator = label(tr("Refreshing…"), gridPage, "PullIndicator");
    m_pullIndicator->hide();
    gridPageLayout->addWidget(m_pullIndicator, 0, Qt::AlignCenter);
    m_scroll = new QScrollArea(gridPage);
    m_scroll->setObjectName("OrderGrid");
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_gridHost = new QWidget(m_scroll);
    m_grid = new MasonryLayout(m_gridHost);
    m_grid->setArranged([this] { scheduleBuild(); });
    m_scroll->setWidget(m_gridHost);
    m_scroll->viewport()->installEventFilter(this);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &KitchenDisplayPage::scheduleBuild);
    gridPageLayout->addWidget(m_scroll, 1);
    m_body->addWidget(gridPage);
    layout->addWidget(m_body, 1);
}

QCoro::Task<void> KitchenDisplayPage::refresh(bool pulled) {
    QPointer<KitchenDisplayPage> self(this);
    if (pulled) {
        m_pulling = true;
        m_pullIndicator->show();
    }
    co_await m_state->_fetchRunningOrders();
    if (!self)
        co_return;
    if (pulled) {
        m_pulling = false;
        m_pullIndicator->hide();
    }
    emit ordersShown();
}

void KitchenDisplayPage::pullToRefresh() {
    if (!m_pulling)
        refresh(true);
}

void KitchenDisplayPage::showOrders() {
    if (m_state->isLoading()) {
        m_body->setCurrentIndex(0);
        return;
    }
    const std::vector<SellModel>& orders = m_state->orders();
    m_body->setCurrentIndex(orders.empty() ? 1 : 2);
    // A position still holding the same sale keeps its card; the others get
    // a card when the building pass reaches them.
    std::vector<OrderCard*> places(orders.size(), nullptr);
    for (size_t i = 0; i < m_places.size(); ++i) {
        OrderCard* kept = m_places[i];
        if (!kept)
            continue;
        if (i < orders.size() && orders[i].id && kept->saleId() == *orders[i].id) {
            kept->state()->setOrder(orders[i]);
            places[i] = kept;
            continue;
        }
        m_grid->removeWidget(kept);
        delete kept;
    }
    m_places = std::move(places);
    if (!orders.empty() && m_body->isVisible()) {
        // The grid was hidden until now and keeps its old size until the next
        // layout pass: size it now, so the cards in view are built at once.
        m_body->currentWidget()->setGeometry(m_body->contentsRect());
        buildVisibleCards();
    }
}

std::vector<OrderCard*> KitchenDisplayPage::cards() const {
    std::vector<OrderCard*> built;
    for (OrderCard* card : m_places)
        if (card)
            built.push_back(card);
    return built;
}

bool KitchenDisplayPage::rowsLoading() const {
    for (OrderCard* card : m_places)
        if (card && !card->state()->rows())
            return true;
    return false;
}

bool KitchenDisplayPage::isIdle() const {
    return !m_state->isLoading() && !m_buildScheduled && !rowsLoading();
}

void KitchenDisplayPage::scheduleBuild() {
    if (m_buildScheduled)
        return;
    m_buildScheduled = true;
    QTimer::singleShot(0, this, &KitchenDisplayPage::buildVisibleCards);
}

void KitchenDisplayPage::buildCard(size_t index) {
    auto* card = new OrderCard(
        m_state->orders()[index], [] {}, m_state->fontSize(), m_with, m_gridHost);
    // Its rows change its height, and so the places after it.
    connect(card->state(), &OrderCardState::rowsChanged, this, &KitchenDisplayPage::scheduleBuild);
    int before = 0;
    for (size_t i = 0; i < index; ++i)
        before += m_places[i] ? 1 : 0;
    m_grid->insertWidget(before, card);
    card->show();
    m_places[index] = card;
}

void KitchenDisplayPage::buildVisibleCards() {
    m_buildScheduled = false;
    if (m_state->isLoading() || !m_scroll->viewport()->isVisible() ||
        m_scroll->viewport()->width() < OrderCard::width / 2)
        return;
    // A place that a refresh gave to another sale, before cards that stay:
    // the cards after it are placed after it, so it is built at once.
    size_t built = m_places.size();
    while (built > 0 && !m_places[built - 1])
        --built;
    for (size_t i = 0; i < built; ++i)
        if (!m_places[i])
            buildCard(i);
    // A card is placed by its real height, known once its rows are shown:
    // while any still load, the next cards wait for them.
    if (rowsLoading())
        return;
    // Each card laid out from its innermost parts up, so its height counts
    // the rows it shows now (a part's new size otherwise waits for the loop).
    for (OrderCard* card : cards()) {
        const QList<QWidget*> parts = card->findChildren<QWidget*>();
        for (auto part = parts.rbegin(); part != parts.rend(); ++part)
            if (QLayout* layout = (*part)->layout())
                layout->activate();
        if (QLayout* layout = card->layout())
            layout->activate();
    }
    // Half a screen beyond the view is built ahead, so scrolling finds cards ready.
    const int viewHeight = m_scroll->viewport()->height();
    const int wantedBottom = m_scroll->verticalScrollBar()->value() + viewHeight + viewHeight / 2;
    std::vector<int> tops = m_grid->columnBottoms(m_scroll->viewport()->width());
    std::sort(tops.begin(), tops.end());
    // The next card starts at the shortest column's end. With m cards built
    // in this pass (heights not known yet) at most m columns have moved, so
    // the next one starts no lower than the (m+1)-th shortest end: only
    // cards certainly in range are built now, the rest after these show rows.
    size_t next = built;
    for (size_t m = 0; m < tops.size() && next < m_places.size(); ++m, ++next) {
        if (tops[m] > wantedBottom)
            break;
        buildCard(next);
    }
    if (next == built && !rowsLoading()) {
        m_grid->activate();
        if (!m_buildScheduled)
            emit settled();
    }
}

void KitchenDisplayPage::showSettings() {
    m_settings->setVisible(m_state->showSettings());
    const QSignalBlocker columns(m_columns);
    m_columns->setValue(m_state->columnCount() * 10);
    m_columnsValue->setText(QString::number(m_state->columnCount()));
    const QSignalBlocker font(m_font);
    m_font->setValue(static_cast<int>(std::lround(m_state->fontSize() / 2)));
    m_fontValue->setText(QString::fromStdString(KitchenDisplayPageState::fontSizeText(m_state->fontSize())));
    if (m_grid->columnCount() != m_state->columnCount())
        m_grid->setColumnCount(m_state->columnCount());
    for (OrderCard* card : cards())
        card->setFontSize(m_state->fontSize());
}

void KitchenDisplayPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    scheduleBuild();
    if (m_firstShown)
        return;
    m_firstShown = true;
    // After the first frame, over the whole main window.
    QTimer::singleShot(0, this, &KitchenDisplayPage::showArrival);
}

void KitchenDisplayPage::refreshInPlace(std::optional<QString> title, std::optional<QString> message) {
    m_title = std::move(title);
    m_message = std::move(message);
    refresh(false);
    // Not shown yet: its first frame shows the latest texts.
    if (m_firstShown)
        showArrival();
}

void KitchenDisplayPage::showArrival() {
    if (!m_title || !m_message)
        return;
    Log::line(Log::printable(m_title->toStdString()));
    // A newer call takes the place of this display's pop-up still up: one
    // veil over the window, not one more for every call.
    delete m_popup.data();
    m_popup = ArrivalPopup::show(window(), *m_title, *m_message);
}

bool KitchenDisplayPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scroll->viewport()) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            scheduleBuild();
        if (event->type() == QEvent::MouseButtonPress)
            m_dragStartY = static_cast<QMouseEvent*>(event)->position().toPoint().y();
        else if (event->type() == QEvent::MouseButtonRelease)
            m_dragStartY = -1;
        else if (event->type() == QEvent::MouseMove && m_dragStartY >= 0 &&
                 m_scroll->verticalScrollBar()->value() == 0 &&
                 static_cast<QMouseEvent*>(event)->position().toPoint().y() - m_dragStartY > pullDistance) {
            m_dragStartY = -1;
            pullToRefresh();
        }
    }
    return QWidget::eventFilter(watched, event);
}
