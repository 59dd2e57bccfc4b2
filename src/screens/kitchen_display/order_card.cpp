/*
 * Shows one order as a card: a header with the elapsed time, a row for each order line and a
 * button that completes the order. Clicks go to the card's OrderCardState, and its signals come
 * back to rebuild the header or the rows from what it then holds. A rebuild throws the old labels
 * away and makes new ones, while the timer's tick only rewrites the elapsed time. Colours come
 * from one shared style sheet that matches properties set on the row widgets.
 */
#include "screens/kitchen_display/order_card.h"

#include "helpers/clock.h"
#include "helpers/timers.h"
#include "screens/widgets/progress_ring.h"
#include "state/kitchen_display/card_texts/order_card_texts.h"

#include <QApplication>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>

#include <map>

namespace {

QLabel* text(const std::string& value, double size, bool bold, QWidget* parent, const char* name = nullptr) {
    auto* label = new QLabel(QString::fromStdString(value), parent);
    // Plain text, so a name that contains markup characters is shown as written.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    // Qt refuses a point size of zero or less, and callers subtract from the card's size: a size
    // of 2 would make the state label 2 - 2 = 0, raised here to 1.
    font.setPointSizeF(std::max(1.0, size));
    font.setBold(bold);
    label->setFont(font);
    if (name)
        label->setObjectName(name);
    return label;
}

void clear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Deleted only once control is back in the event loop, so a widget whose own signal led
        // here outlives its handler. Until then it is still a child of the card and can be found
        // by its object name.
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        // The widgets of a nested layout belong to the parent widget, not to that layout: deleting
        // the layout alone would leave them on the card.
        if (QLayout* inner = item->layout())
            clear(inner);
        delete item;
    }
}

// Shows what a layout holds now rather than at the next turn of the event
// loop: a hidden part counts for nothing in the card's height, and the
// display places the next cards by that height.
void showLaidOut(QLayout* layout) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* widget = item->widget())
            widget->show();
        else if (QLayout* inner = item->layout())
            showLaidOut(inner);
    }
}

// The standard icons of the cards, looked up once: a display shows hundreds
// of these buttons. Emptied with the application, as icons must not outlive it.
std::map<QStyle::StandardPixmap, QIcon>& iconCache() {
    // The map itself is never deleted, so it still exists when the routine empties it. The inner
    // iconCache() call runs only then, long after this initialisation has finished.
    static std::map<QStyle::StandardPixmap, QIcon>* icons = [] {
        auto* made = new std::map<QStyle::StandardPixmap, QIcon>();
        qAddPostRoutine([] { iconCache().clear(); });
        return made;
    }();
    return *icons;
}

} // namespace

QString OrderCard::styleSheet() {
    QString sheet = QStringLiteral("OrderCard { background: white; border-radius: 8px; }\n");
    for (ProductStatus status :
         {ProductStatus::waiting, ProductStatus::preparing, ProductStatus::hold, ProductStatus::complete}) {
        const QString name = QString::fromStdString(ProductStatuses::storedText(status));
        const QString colour = QString::fromStdString(ProductStatuses::colour(status));
        // The Quantity rule is the more specific one: it replaces the chip's padding of 2px with
        // 4px and rounds it, while background and text colour still come from the general chip
        // rule.
        sheet += QStringLiteral("QFrame[rowState=\"%1\"] { border: 2px solid %2; border-radius: 6px; }\n"
                                "QLabel[chipState=\"%1\"] { background: %2; color: white; padding: 2px; }\n"
                                "QLabel#Quantity[chipState=\"%1\"] { border-radius: 10px; padding: 4px; }\n"
                                "QToolButton[tint=\"%2\"] { background: %2; }\n")
                     .arg(name, colour);
    }
    return sheet;
}

OrderCard::OrderCard(SellModel order, std::function<void()> onComplete, double fontSize,
                     OrderCardState::Collaborators with, QWidget* parent)
    : QFrame(parent), m_fontSize(fontSize), m_tick(new QTimer(this)), m_shrink(new QVariantAnimation(this)) {
    // Read before the next line moves the order into the state.
    m_created = OrderCardTexts::creationMoment(order.createdAt, Clock::localNow());
    m_state = new OrderCardState(std::move(order), std::move(onComplete), std::move(with), this);
    setObjectName(QString::number(saleId()));
    setFrameShape(QFrame::StyledPanel);
    // The card's own constant, which hides QWidget::width(), not its current width.
    setMinimumWidth(width);
    auto* layout = new QVBoxLayout(this);
    // Header and rows each have a container of their own, so one can be emptied and rebuilt
    // without touching the other, the divider or the button.
    m_header = new QWidget(this);
    m_header->setObjectName("Header");
    new QVBoxLayout(m_header);
    m_header->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);
    m_rows = new QWidget(this);
    m_rows->setObjectName("Rows");
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_rows);
    m_complete = new QPushButton(this);
    m_complete->setObjectName("Complete Order");
    m_complete->setToolTip(tr("Complete Order"));
    m_complete->setIcon(iconFor(QStyle::SP_DialogApplyButton));
    connect(m_complete, &QPushButton::clicked, this, [this] { m_state->_completeAllItems(); });
    layout->addWidget(m_complete, 0, Qt::AlignRight);

    m_shrink->setDuration(300);
    m_shrink->setStartValue(1.0);
    m_shrink->setEndValue(0.95);
    m_shrink->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_shrink, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyScale(value.toReal()); });

    // Only the header's time follows the tick; rows are rebuilt from their own loads.
    connect(m_tick, &QTimer::timeout, this, &OrderCard::tickHeader);
    m_tick->start(Timers::durations().orderCardTickMs);

    connect(m_state, &OrderCardState::namesChanged, this, &OrderCard::buildHeader);
    // Both signals lead to the same rebuild: buildRows() asks the state whether there are rows and
    // shows the ring if not.
    connect(m_state, &OrderCardState::rowsLoading, this, &OrderCard::buildRows);
    connect(m_state, &OrderCardState::rowsChanged, this, &OrderCard::buildRows);
    // Disabled while the order is being completed, so a second click does not start it again.
    connect(m_state, &OrderCardState::completingChanged, this, [this](bool completing) {
        m_complete->setEnabled(!completing);
        m_complete->setText(completing ? QStringLiteral("…") : QString());
    });
    connect(m_state, &OrderCardState::shrinkRequested, m_shrink, [this] { m_shrink->start(); });
    // Signals sent while the state was being constructed came before these connections, so the
    // first header and rows are drawn directly.
    buildHeader();
    buildRows();
}

// Labels get their font when they are made, so a new size means building both parts again. The
// page calls this for every built card whenever it shows its settings, even if another setting
// changed.
void OrderCard::setFontSize(double fontSize) {
    m_fontSize = fontSize;
    buildHeader();
    buildRows();
}

void OrderCard::applyScale(qreal scale) {
    m_scale = scale;
    // Nothing is painted smaller: the contents move inward by half the lost width on each side.
    // With a width of 400, the final scale of 0.95 would give 0.05 * 400 / 2 = 10 pixels. The
    // fixed width is used, so a card in a wider column gets the same inset.
    const int inset = static_cast<int>((1.0 - scale) * width / 2);
    setContentsMargins(inset, inset, inset, inset);
}

// Replaces the whole header. The elapsed label is made anew within the same call, so no tick can
// come between and write to the removed one. Sizes follow the card's font: at 14 the order number
// gets 18, the elapsed time 28 and the service 21.
void OrderCard::buildHeader() {
    clear(m_header->layout());
    const SellModel& order = m_state->order();
    auto* top = new QHBoxLayout();
    top->addWidget(text("ORDER #" + order.invoiceNo, m_fontSize + 4, true, m_header, "OrderNumber"));
    top->addStretch();
    m_elapsed = text("⏱ " + OrderCardTexts::elapsed(m_created, Clock::localNow()), m_fontSize * 2, false,
                     m_header, "Elapsed");
    top->addWidget(m_elapsed);
    static_cast<QVBoxLayout*>(m_header->layout())->addLayout(top);

    auto* info = new QHBoxLayout();
    // A table id of 0 leaves the table label out; the service label is shown either way.
    if (order.resTableId != 0)
        info->addWidget(text(
            "🍽 " + OrderCardTexts::headerTable(order.resTableId, m_state->tableName(order.resTableId)),
            m_fontSize, false, m_header, "Table"));
    info->addWidget(text("🛎 " + OrderCardTexts::headerService(
                                       order.typesOfServiceId, m_state->serviceName(order.typesOfServiceId)),
                         m_fontSize * 1.5, false, m_header, "Service"));
    info->addWidget(
        text("🕒 " + OrderCardTexts::creationTime(m_created), m_fontSize, false, m_header, "Created"));
    info->addStretch();
    // The badge is given the number of order lines, not the sum of their quantities.
    info->addWidget(
        text(OrderCardTexts::itemBadge(order.products.size()), m_fontSize, true, m_header, "ItemBadge"));
    static_cast<QVBoxLayout*>(m_header->layout())->addLayout(info);
    showLaidOut(m_header->layout());
}

// Works the time out afresh from the creation moment instead of adding up ticks, so a late tick
// causes no drift.
void OrderCard::tickHeader() {
    ++m_headerTicks;
    if (m_elapsed)
        m_elapsed->setText(
            QString::fromStdString("⏱ " + OrderCardTexts::elapsed(m_created, Clock::localNow())));
}

void OrderCard::buildRows() {
    ++m_rowBuilds;
    clear(m_rowsLayout);
    const auto& rows = m_state->rows();
    // No value means the rows are still loading, which differs from the empty list below. In both
    // cases the complete button is hidden.
    if (!rows) {
        auto* ring = new ProgressRing(24, 3, QColor("#2196F3"), m_rows);
        ring->setObjectName("RowsLoading");
        m_rowsLayout->addWidget(ring, 0, Qt::AlignCenter);
        showLaidOut(m_rowsLayout);
        m_complete->hide();
        return;
    }
    if (rows->empty()) {
        m_rowsLayout->addWidget(text("Could not load items", m_fontSize, false, m_rows, "NoItems"));
        showLaidOut(m_rowsLayout);
        m_complete->hide();
        return;
    }
    for (const OrderCardState::Row& row : *rows)
        m_rowsLayout->addWidget(rowFor(row));
    showLaidOut(m_rowsLayout);
    m_complete->show();
}

QIcon OrderCard::iconFor(QStyle::StandardPixmap icon) {
    auto& icons = iconCache();
    auto found = icons.find(icon);
    if (found == icons.end())
        found = icons.emplace(icon, QApplication::style()->standardIcon(icon)).first;
    return found->second;
}

QWidget* OrderCard::rowFor(const OrderCardState::Row& row) {
    // Read once per build: a row shows a changed status only after the rows are rebuilt.
    const ProductStatus status = m_state->statusOf(row.productSellId);
    // Coloured by the display's one style sheet (styleSheet()), by state.
    const QString state = QString::fromStdString(ProductStatuses::storedText(status));
    auto* widget = new QFrame(m_rows);
    widget->setObjectName(QString::number(row.productSellId));
    // Set while the row is still hidden. Qt does not match a sheet's property rules again when a
    // property changes later, unless the widget is polished anew.
    widget->setProperty("rowState", state);
    auto* layout = new QHBoxLayout(widget);
    QLabel* quantity =
        text(OrderCardTexts::quantity(row.quantity), m_fontSize - 1, false, widget, "Quantity");
    quantity->setProperty("chipState", state);
    layout->addWidget(quantity);
    auto* names = new QVBoxLayout();
    names->addWidget(text(row.name, m_fontSize + 6, false, widget, "Name"));
    QLabel* label = text(ProductStatuses::label(status), m_fontSize - 2, true, widget, "State");
    label->setProperty("chipState", state);
    names->addWidget(label, 0, Qt::AlignLeft);
    layout->addLayout(names, 1);

    const ProductStatuses::Controls controls = ProductStatuses::controlsFor(status);
    // Copied for the click handlers, as the row belongs to the state and may have been replaced by
    // the time of a click.
    const long long lineId = row.productSellId;
    // Each button is tinted in the colour of a state (the sheet has one rule per colour).
    auto button = [&](const char* name, const QString& tip, QStyle::StandardPixmap icon, ProductStatus tint,
                      ProductStatus target) {
        auto* b = new QToolButton(widget);
        b->setObjectName(name);
        b->setToolTip(tip);
        b->setIcon(iconFor(icon));
        // Must be the text that styleSheet() puts in its tint rules, since the selector compares
        // the strings exactly.
        b->setProperty("tint", QString::fromStdString(ProductStatuses::colour(tint)));
        connect(b, &QToolButton::clicked, this,
                [this, lineId, target] { m_state->_updateStatus(lineId, target); });
        layout->addWidget(b);
    };
    if (controls.startPreparing)
        button("Start Preparing", tr("Start Preparing"), QStyle::SP_MediaPlay, ProductStatus::preparing,
               *controls.startPreparing);
    // The icon is the same for both actions; the tooltip and the tint tell them apart.
    button("HoldResume", controls.isResume ? tr("Resume") : tr("Hold"), QStyle::SP_MediaPause,
           controls.isResume ? ProductStatus::hold : ProductStatus::waiting, controls.holdOrResume);
    // Present in every status, and tinted as complete only once the line is complete.
    button("Mark Complete", tr("Mark Complete"), QStyle::SP_DialogApplyButton,
           status == ProductStatus::complete ? ProductStatus::complete : ProductStatus::waiting,
           controls.markComplete);
    return widget;
}
