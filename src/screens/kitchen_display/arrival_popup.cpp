#include "screens/kitchen_display/arrival_popup.h"

#include "helpers/timers.h"
#include "screens/kitchen_display/ringing_bell.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <utility>
#include <vector>

ArrivalPopup* ArrivalPopup::show(QWidget* window, const QString& title, const QString& message) {
    auto* popup = new ArrivalPopup(window, title, message);
    popup->QWidget::show();
    popup->raise();
    return popup;
}

ArrivalPopup::ArrivalPopup(QWidget* window, const QString& title, const QString& message)
    : BlurredBackdrop(window, blurSigma, veilTint), m_title(title), m_message(message),
      m_card(new QFrame(this)), m_bell(new RingingBell(m_card)), m_ring(new QVariantAnimation(this)) {
    setObjectName("ArrivalPopup");

    m_card->setObjectName("ArrivalCard");
    m_card->setStyleSheet(
        "QFrame#ArrivalCard { background: rgba(255, 255, 255, 242); border-radius: 16px; }");
    auto* shadow = new QGraphicsDropShadowEffect(m_card);
    shadow->setBlurRadius(20);
    m_card->setGraphicsEffect(shadow);
    m_row = new QHBoxLayout(m_card);
    m_row->setContentsMargins(24, 20, 24, 20);
    m_row->setSpacing(16);
    m_row->addWidget(m_bell, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout();
    m_titleLabel = new QLabel(m_card);
    m_titleLabel->setObjectName("PopupTitle");
    m_titleLabel->setTextFormat(Qt::PlainText);
    QFont titleFont = m_titleLabel->font();
    titleFont.setPointSize(16);
    titleFont.setBold(true);
    m_titleLabel->setFont(titleFont);
    m_messageLabel = new QLabel(m_card);
    m_messageLabel->setObjectName("PopupMessage");
    m_messageLabel->setTextFormat(Qt::PlainText);
    QFont messageFont = m_messageLabel->font();
    messageFont.setPointSize(14);
    m_messageLabel->setFont(messageFont);
    texts->addWidget(m_titleLabel);
    texts->addWidget(m_messageLabel);
    m_row->addLayout(texts);
    fitTexts();
    placeCard();
    // The veil is shown as it is made, over a window already on screen; a
    // child added to a shown widget stays hidden until shown itself.
    m_card->show();

    // The bell rocks once from -0.3 to +0.3 radians.
    m_bell->setAngle(-0.3);
    m_ring->setDuration(Timers::durations().bellRockMs);
    m_ring->setStartValue(-0.3);
    m_ring->setEndValue(0.3);
    m_ring->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_ring, &QVariantAnimation::valueChanged, m_bell,
            [this](const QVariant& angle) { m_bell->setAngle(angle.toReal()); });
    m_ring->start();

    const int gapMs = Timers::durations().arrivalShakeGapMs;
    for (int i = 0; i < 6; ++i)
        Timers::singleShot(i * gapMs, this, [this] { shake(); });
    Timers::singleShot(Timers::durations().arrivalPopupMs, this, [this] { deleteLater(); });
}

QString ArrivalPopup::fitText(const QString& text, const QFont& font, int width, int maxLines) {
    static const QChar ellipsis(0x2026);
    width = std::max(width, 1);
    maxLines = std::max(maxLines, 1);
    const QFontMetricsF metrics(font);
    // No glyph that shows is narrower than this, so no more characters than
    // these can be on show: a call of 60,000 costs what one of 2,000 does.
    constexpr int narrowestGlyph = 3;
    qsizetype limit = static_cast<qsizetype>(maxLines) * (width / narrowestGlyph + 1);
    if (limit < text.size() && limit > 0 && text.at(limit - 1).isHighSurrogate())
        --limit;
    const bool capped = limit < text.size();
    QString laid = text.left(limit);
    laid.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    laid.replace(QLatin1Char('\r'), QChar::LineSeparator);

    QTextLayout layout(laid, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<std::pair<int, int>> lines; // start, length
    bool more = false;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        if (static_cast<int>(lines.size()) == maxLines) {
            more = true;
            break;
        }
        line.setLineWidth(width);
        lines.emplace_back(line.textStart(), line.textLength());
    }
    layout.endLayout();

    const auto trimmed = [](QString piece) {
        while (!piece.isEmpty() && (piece.back() == QChar::LineSeparator || piece.back().isSpace()))
            piece.chop(1);
        return piece;
    };
    QStringList shown;
    for (size_t i = 0; i < lines.size(); ++i)
        shown << trimmed(laid.mid(lines[i].first, lines[i].second));
    if ((more || capped) && !shown.isEmpty()) {
        // The last line goes on with what follows it, as far as "…" leaves room.
        QString rest = laid.mid(lines.back().first);
        rest.replace(QChar::LineSeparator, QLatin1Char(' '));
        QString last = metrics.elidedText(rest, Qt::ElideRight, width);
        if (!last.endsWith(ellipsis)) {
            // All that was laid out fits, but the text goes on past it.
            last = trimmed(last);
            while (!last.isEmpty() && metrics.horizontalAdvance(last + ellipsis) > width)
                last.chop(1);
            last += ellipsis;
        }
        shown.back() = last;
    }
    return shown.join(QLatin1Char('\n'));
}

void ArrivalPopup::fitTexts() {
    if (!m_row)
        return;
    const int cardWidth = std::min(maxCardWidth, width() - 2 * windowMargin);
    const QMargins margins = m_row->contentsMargins();
    const int textWidth =
        cardWidth - margins.left() - margins.right() - m_bell->sizeHint().width() - m_row->spacing();
    const QFontMetrics titleMetrics(m_titleLabel->font());
    const QFontMetrics messageMetrics(m_messageLabel->font());
    // As many message lines as the window's height leaves room for.
    const int free = height() - 2 * windowMargin - margins.top() - margins.bottom() -
                     maxTitleLines * titleMetrics.lineSpacing() - 8;
    const int messageLines = std::clamp(free / std::max(1, messageMetrics.lineSpacing()), 1, maxMessageLines);
    m_titleLabel->setText(fitText(m_title, m_titleLabel->font(), textWidth, maxTitleLines));
    m_messageLabel->setText(fitText(m_message, m_messageLabel->font(), textWidth, messageLines));
    m_card->adjustSize();
}

void ArrivalPopup::placeCard() {
    m_card->move((width() - m_card->width()) / 2, (height() - m_card->height()) / 2);
}

void ArrivalPopup::shake() {
    ++m_shakes;
    const QPoint home((width() - m_card->width()) / 2, (height() - m_card->height()) / 2);
    const QPoint aside = home + QPoint(m_card->width() / 50, 0);
    auto* group = new QSequentialAnimationGroup(this);
    auto* out = new QPropertyAnimation(m_card, "pos", group);
    out->setDuration(300);
    out->setStartValue(home);
    out->setEndValue(aside);
    out->setEasingCurve(QEasingCurve::InElastic);
    auto* back = new QPropertyAnimation(m_card, "pos", group);
    back->setDuration(300);
    back->setStartValue(aside);
    back->setEndValue(home);
    back->setEasingCurve(QEasingCurve::InElastic);
    group->addAnimation(out);
    group->addAnimation(back);
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void ArrivalPopup::resizeEvent(QResizeEvent* event) {
    BlurredBackdrop::resizeEvent(event);
    fitTexts();
    placeCard();
}

void ArrivalPopup::mouseReleaseEvent(QMouseEvent* event) {
    BlurredBackdrop::mouseReleaseEvent(event);
    // A cashier pressing the screen has seen the call: the next press (the
    // display's back arrow) must not be lost under the veil for seconds.
    hide();
    deleteLater();
}
