/*
 * Draws one held sale as a fixed-width card and turns clicks on it into signals, leaving the
 * actions to whoever connects them. The constructor builds the labels and buttons from its own
 * copy of the sale and, when there is a creation time, starts a timer chain that refreshes the
 * badge. The state supplies the service and detail texts; showNames fetches them again later and
 * changes the existing labels in place.
 */
#include "screens/orders/running_order_card.h"

#include "helpers/app_globals.h"
#include "helpers/json.h"
#include "helpers/timers.h"
#include "state/orders/running_orders_page_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct Look {
    QColor border;
    QColor background;
};

// The background repeats the border's colour at a low alpha: 26 of 255 is about a tenth, 128 about
// half. A type other than 1, 2 or 3 gets a grey border on solid white.
Look lookOf(long long typeOfService) {
    switch (typeOfService) {
    case 1:
        return {QColor(0x21, 0x96, 0xF3), QColor(0x21, 0x96, 0xF3, 26)};
    case 2:
        return {QColor(0x9C, 0x27, 0xB0), QColor(0x9C, 0x27, 0xB0, 26)};
    case 3:
        return {QColor(0xFF, 0xEB, 0x3B), QColor(0xFF, 0xEB, 0x3B, 128)};
    default:
        return {QColor(0x9E, 0x9E, 0x9E), QColor(Qt::white)};
    }
}

// QColor::name() leaves the alpha out, so translucent colours are written channel by channel: the
// background of type 1 becomes rgba(33,150,243,26).
QString rgba(const QColor& c) {
    return QString("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// An icon alone does not say what it does: its word shows on hover.
QToolButton* iconButton(const char* name, const QString& glyph, const QString& word, const QColor& colour,
                        QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(glyph);
    button->setToolTip(word);
    button->setCursor(Qt::PointingHandCursor);
    // The resting fill is the button's own colour at 51 of 255, a fifth; hovering swaps it for the
    // full colour under a white glyph.
    QColor tint = colour;
    tint.setAlpha(51);
    button->setStyleSheet(
        QString("QToolButton { background: %1; color: %2; border-radius: 6px; font-size: 20px; "
                "min-width: 32px; min-height: 32px; border: none; }"
                "QToolButton:hover { background: %2; color: white; }")
            .arg(rgba(tint), colour.name()));
    return button;
}

} // namespace

RunningOrderCard::RunningOrderCard(const SellModel& sell, const RunningOrdersPageState& state,
                                   QWidget* parent)
    : QFrame(parent), m_sell(sell) {
    // The object name is the sale's id, or 0 when it has none.
    setObjectName(QString::number(sell.id.value_or(0)));
    setFixedWidth(width);
    const Look look = lookOf(sell.typesOfServiceId);
    setStyleSheet(QString("RunningOrderCard { border: 2px solid %1; background: %2; border-radius: 8px; }")
                      .arg(look.border.name(), rgba(look.background)));
    auto* column = new QVBoxLayout(this);

    // Without a creation time there is no header at all: m_badge stays null and no tick is
    // scheduled. Both calls that reach showBadge depend on this, as it uses the badge unchecked.
    if (!sell.createdAt.empty()) {
        auto* header = new QHBoxLayout();
        auto* invoice = new QLabel("#" + QString::fromStdString(sell.invoiceNo), this);
        invoice->setObjectName("Invoice");
        QFont bold = invoice->font();
        bold.setBold(true);
        invoice->setFont(bold);
        header->addWidget(invoice);
        header->addStretch(1);
        m_badge = new QLabel(this);
        m_badge->setObjectName("Badge");
        header->addWidget(m_badge);
        column->addLayout(header);
        // A placeholder until the first tick, one second later, puts in the real time.
        showBadge("00:00:00");
        Timers::singleShot(tickMs, this, [this] { tick(); });
    }
    auto* total = new QLabel(QString::fromStdString("Total: ﷼ " + JsonUtil::fixed2(sell.finalTotal)), this);
    total->setObjectName("Total");
    total->setStyleSheet("color: #2E7D32; font-weight: bold;");
    column->addWidget(total);
    m_service = new QLabel(QString::fromStdString(state.serviceLine(sell)), this);
    m_service->setObjectName("Services");
    column->addWidget(m_service);
    for (const std::string& text : state.detailLines(sell)) {
        auto* detail = new QLabel(QString::fromStdString(text), this);
        detail->setObjectName("Detail");
        detail->setStyleSheet("color: grey; font-size: 11px;");
        column->addWidget(detail);
        // Kept in the order of the texts, so showNames can match labels to fresh lines by index.
        m_details.push_back(detail);
    }

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(5);
    buttons->addStretch(1);
    // This key hides the edit button alone; the other three buttons are added regardless.
    if (!AppGlobals::isHidden("runningOrder_billSettle")) {
        auto* edit = iconButton("edit", "✎", tr("Edit"), QColor(0x21, 0x96, 0xF3), this);
        connect(edit, &QToolButton::clicked, this, &RunningOrderCard::editPressed);
        buttons->addWidget(edit);
    }
    auto* quickPay = iconButton("quickPay", "↩", tr("Pay"), QColor(0x4C, 0xAF, 0x50), this);
    connect(quickPay, &QToolButton::clicked, this, &RunningOrderCard::quickPayPressed);
    buttons->addWidget(quickPay);
    auto* remove = iconButton("delete", "🗑", tr("Delete"), QColor(0xF4, 0x43, 0x36), this);
    connect(remove, &QToolButton::clicked, this, &RunningOrderCard::deletePressed);
    buttons->addWidget(remove);
    auto* view = iconButton("view", "👁", tr("View"), QColor(0x4C, 0xAF, 0x50), this);
    connect(view, &QToolButton::clicked, this, &RunningOrderCard::viewPressed);
    buttons->addWidget(view);
    buttons->addStretch(1);
    column->addLayout(buttons);
}

// The number of detail lines follows the type of service alone.
void RunningOrderCard::showNames(const RunningOrdersPageState& state) {
    m_service->setText(QString::fromStdString(state.serviceLine(m_sell)));
    const std::vector<std::string> texts = state.detailLines(m_sell);
    for (size_t i = 0; i < texts.size() && i < m_details.size(); ++i)
        m_details[i]->setText(QString::fromStdString(texts[i]));
}

// Each run schedules the next, so the constructor's single start is enough and a second start
// would double the chain. The text is worked out from the creation time rather than counted up, so
// a late tick adds no drift.
void RunningOrderCard::tick() {
    showBadge(QString::fromStdString(RunningOrdersPageState::calculateTimeDifference(m_sell.createdAt)));
    Timers::singleShot(tickMs, this, [this] { tick(); });
}

// The colour is judged from the shown text itself, so text and colour cannot disagree.
void RunningOrderCard::showBadge(const QString& text) {
    using Colour = RunningOrdersPageState::BadgeColour;
    const Colour colour = RunningOrdersPageState::badgeColour(text.toStdString());
    // The word serves as both the property's value and the style sheet's colour, so it must stay a
    // valid colour name. Whatever is neither green nor orange becomes red.
    const char* name = colour == Colour::green ? "green" : colour == Colour::orange ? "orange" : "red";
    m_badge->setText(text);
    m_badge->setProperty("colour", name);
    m_badge->setStyleSheet(QString("background: %1; color: white; font-weight: bold; padding: 2px 6px; "
                                   "border-radius: 4px;")
                               .arg(name));
}

// The buttons take their own clicks; what reaches the card is a click beside them.
void RunningOrderCard::mouseReleaseEvent(QMouseEvent* event) {
    // The release can arrive after the pointer has been dragged off the card; the position check
    // keeps that from counting as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit cardClicked();
    QFrame::mouseReleaseEvent(event);
}
