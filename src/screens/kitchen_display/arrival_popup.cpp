#include "screens/kitchen_display/arrival_popup.h"

#include "helpers/timers.h"
#include "screens/kitchen_display/cluster_pictures.h"
#include "screens/kitchen_display/drawn_text_label.h"
#include "screens/kitchen_display/fitted_text.h"
#include "screens/kitchen_display/ringing_bell.h"

#include <QEasingCurve>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSequentialAnimationGroup>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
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
    m_texts = new QVBoxLayout();
    m_titleLabel = new DrawnTextLabel(m_card);
    m_titleLabel->setObjectName("PopupTitle");
    QFont titleFont = m_titleLabel->font();
    titleFont.setPointSize(16);
    titleFont.setBold(true);
    m_titleLabel->setFont(titleFont);
    m_messageLabel = new DrawnTextLabel(m_card);
    m_messageLabel->setObjectName("PopupMessage");
    QFont messageFont = m_messageLabel->font();
    messageFont.setPointSize(14);
    m_messageLabel->setFont(messageFont);
    m_texts->addWidget(m_titleLabel);
    m_texts->addWidget(m_messageLabel);
    m_row->addLayout(m_texts);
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

namespace {

// No glyph that shows is narrower than this, so no more clusters than the
// lines' width over it can be on show.
constexpr int narrowestGlyph = 3;
// UTF-16 units looked at for each cluster that could show: a card full of
// any writing takes fewer (an Arabic letter with its marks 2-3, a family of
// emoji with its joiners up to 19, but those are an em wide).
constexpr qsizetype unitsPerCluster = 4;
// A cluster longer than any writing makes (a letter under a thousand marks,
// emoji chained by joiners without end) shows its first units only.
constexpr qsizetype longestCluster = 32;

} // namespace

FittedText ArrivalPopup::fitText(const QString& text, const QFont& font, int width, int maxLines) {
    static const QChar ellipsis(0x2026);
    width = std::max(width, 1);
    maxLines = std::max(maxLines, 1);
    const QFontMetricsF metrics(font);

    // What shows is counted in grapheme clusters (a letter with its marks,
    // an emoji with its joiners and modifiers), not in UTF-16 units.
    const qsizetype most = static_cast<qsizetype>(maxLines) * (width / narrowestGlyph + 1);
    const qsizetype looked = std::min(text.size(), most * unitsPerCluster);
    // Zero-width characters (joiners, spaces and marks of direction) draw
    // nothing and are not counted.
    std::vector<std::pair<qsizetype, qsizetype>> clusters; // start, length
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData(), looked);
    qsizetype drawn = 0;
    for (qsizetype start = 0, end = finder.toNextBoundary(); end > 0 && drawn < most;
         start = end, end = finder.toNextBoundary()) {
        clusters.emplace_back(start, end - start);
        drawn += text.at(start).category() == QChar::Other_Format ? 0 : 1;
    }
    // The last cluster before the units looked at end may go on past them.
    if (looked < text.size() && clusters.size() > 1)
        clusters.pop_back();

    QString laid;
    // Where in `laid` the clusters drawn from pictures are, and how long.
    std::vector<std::pair<qsizetype, qsizetype>> pictures;
    // The last picture is a flag's first letter.
    bool flagOpen = false;
    qsizetype taken = 0;
    bool shortened = false;
    const auto takeUpTo = [&](qsizetype count) {
        count = std::min(count, static_cast<qsizetype>(clusters.size()));
        for (; taken < count; ++taken) {
            auto [start, length] = clusters[taken];
            const QStringView cluster(text.constData() + start, length);
            if (cluster == u"\r\n" || cluster == u"\n" || cluster == u"\r") {
                laid += QChar::LineSeparator;
                continue;
            }
            if (length > longestCluster) {
                length = longestCluster - (text.at(start + longestCluster - 1).isHighSurrogate() ? 1 : 0);
                shortened = true;
            }
            const QStringView piece(text.constData() + start, length);
            if (ClusterPictures::isPicture(piece)) {
                const bool flagLetter = ClusterPictures::isFlagLetter(piece);
                if (flagLetter && flagOpen && pictures.back().first + pictures.back().second == laid.size()) {
                    pictures.back().second += length;
                    flagOpen = false;
                } else {
                    pictures.emplace_back(laid.size(), length);
                    flagOpen = flagLetter;
                }
            } else {
                flagOpen = false;
            }
            laid.append(piece);
        }
    };

    // Laying out costs by the cluster, more for a writing drawn from a
    // fallback font, so what is laid out is as many clusters as fill the
    // lines with glyphs about an em wide (emoji, Chinese), then while lines
    // are left more after the last whole line, in a layout of their own: a
    // card of any writing is laid out about once, whatever the text's
    // length, and drawn from that layout. The last line leaves room for "…".
    const int em = std::max(1, QFontInfo(font).pixelSize());
    const qreal ellipsisWidth = metrics.horizontalAdvance(ellipsis);
    const int lastWidth = std::max(1, width - static_cast<int>(std::ceil(ellipsisWidth)));
    takeUpTo(static_cast<qsizetype>(maxLines) * (width * 6 / (5 * em) + 1));
    const bool rightToLeft = laid.isRightToLeft();
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    // What `laid` holds from `from` on, its pictures laid out as boxes.
    const auto layOut = [&](qsizetype from) {
        auto layout = std::make_shared<QTextLayout>(laid.mid(from), font);
        layout->setTextOption(option);
        QList<QTextLayout::FormatRange> boxes;
        const auto first = std::lower_bound(pictures.begin(), pictures.end(), std::pair{from, qsizetype(0)});
        for (auto picture = first; picture != pictures.end(); ++picture) {
            const auto [start, length] = *picture;
            boxes.append({static_cast<int>(start - from), static_cast<int>(length),
                          ClusterPictures::box(laid.mid(start, length), font)});
        }
        layout->setFormats(boxes);
        return layout;
    };
    // Each line: its layout, its index there, where it starts in `laid`.
    std::vector<FittedText::Line> lines;
    std::vector<int> starts;
    bool more = false;
    int from = 0;
    for (;;) {
        auto layout = layOut(from);
        layout->beginLayout();
        qreal filled = 0;
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            if (static_cast<int>(lines.size()) == maxLines) {
                more = true;
                break;
            }
            line.setLineWidth(static_cast<int>(lines.size()) + 1 == maxLines ? lastWidth : width);
            lines.push_back({layout, line.lineNumber()});
            starts.push_back(from + line.textStart());
            filled = line.naturalTextWidth();
        }
        layout->endLayout();
        if (more || taken == static_cast<qsizetype>(clusters.size()))
            break;
        // The piece may end inside its last line: that line is laid out
        // again with what follows, as many more clusters as the piece's
        // lines say fill the lines left, and some.
        const qreal used = layout->lineCount() - 1 + filled / width;
        const qreal unitsPerLine = (laid.size() - from) / std::max(used, 0.125);
        from = starts.back();
        lines.pop_back();
        starts.pop_back();
        const qreal wanted = unitsPerLine * (maxLines - static_cast<int>(lines.size()) + 1) * 1.25 -
                             static_cast<qreal>(laid.size() - from);
        const qreal clustersPerUnit = static_cast<qreal>(taken) / std::max<qsizetype>(1, laid.size());
        takeUpTo(taken + std::clamp(static_cast<qsizetype>(wanted * clustersPerUnit), qsizetype(16),
                                    std::max<qsizetype>(16, taken * 8)));
    }
    const qsizetype reached = taken > 0 ? clusters[taken - 1].first + clusters[taken - 1].second : 0;
    bool cut = more || shortened || reached < text.size();
    if (more && !shortened && reached == text.size() &&
        laid.size() - starts.back() <= lines.back().layout->lineAt(lines.back().index).textLength() + 8) {
        // Only the room left for "…" may have pushed the end onto another
        // line: then it fits the last line whole.
        auto layout = layOut(starts.back());
        layout->beginLayout();
        QTextLine line = layout->createLine();
        line.setLineWidth(width);
        const bool whole = line.textStart() + line.textLength() == layout->text().size() &&
                           line.naturalTextWidth() <= width;
        layout->endLayout();
        if (whole) {
            lines.back() = {layout, 0};
            cut = false;
        }
    }

    QStringList shown;
    for (size_t i = 0; i < lines.size(); ++i) {
        QString piece = laid.mid(starts[i], lines[i].layout->lineAt(lines[i].index).textLength());
        while (!piece.isEmpty() && (piece.back() == QChar::LineSeparator || piece.back().isSpace()))
            piece.chop(1);
        shown << piece;
    }
    if (cut && !shown.isEmpty())
        shown.back() += ellipsis;
    return FittedText(shown.join(QLatin1Char('\n')), std::move(lines), cut, rightToLeft, font);
}

void ArrivalPopup::fitTexts() {
    if (!m_row)
        return;
    const int cardWidth = std::min(maxCardWidth, width() - 2 * windowMargin);
    const QMargins margins = m_row->contentsMargins();
    const int textWidth =
        cardWidth - margins.left() - margins.right() - m_bell->sizeHint().width() - m_row->spacing();
    const QFontMetrics messageMetrics(m_messageLabel->font());
    if (textWidth != m_fittedWidth)
        m_titleLabel->setFitted(fitText(m_title, m_titleLabel->font(), textWidth, maxTitleLines));
    // The message's height the window leaves under the title as drawn, and
    // as many of its lines as fill it laid out plainly.
    const int free = height() - 2 * windowMargin - margins.top() - margins.bottom() -
                     m_titleLabel->sizeHint().height() - std::max(0, m_texts->spacing());
    const int plainLines = std::clamp(free / std::max(1, messageMetrics.lineSpacing()), 1, maxMessageLines);
    // A resize that leaves the message its room (the one pending at show, a
    // few pixels of height) lays nothing out again.
    if (textWidth == m_fittedWidth && plainLines == m_plainLines &&
        m_messageLabel->sizeHint().height() <= free && (!m_fewerLines || free <= m_fittedFree))
        return;
    m_fittedWidth = textWidth;
    m_plainLines = plainLines;
    m_fittedFree = free;
    // Lines holding emoji or symbols from a taller font are taller than the
    // plain font's: as many lines as their drawn height leaves room for.
    int lines = plainLines;
    FittedText message = fitText(m_message, m_messageLabel->font(), textWidth, lines);
    const QMargins labelMargins = m_messageLabel->contentsMargins();
    const int room = free - labelMargins.top() - labelMargins.bottom();
    while (lines > 1 && message.size().height() > room) {
        lines = std::clamp(message.linesWithin(room), 1, lines - 1);
        message = fitText(m_message, m_messageLabel->font(), textWidth, lines);
    }
    m_fewerLines = lines < plainLines;
    m_messageLabel->setFitted(std::move(message));
    // The texts' column keeps the size it had until the card's layout is
    // next activated; the card is sized by the new texts now.
    m_texts->invalidate();
    m_card->adjustSize();
}

void ArrivalPopup::placeCard() {
    const int aside = static_cast<int>(std::lround(m_aside * (m_card->width() / 50)));
    m_card->move((width() - m_card->width()) / 2 + aside, (height() - m_card->height()) / 2);
}

void ArrivalPopup::shake() {
    ++m_shakes;
    // The moves are a share of the card's width aside from the middle of the
    // window as it is at each frame, so a card resized or moved while it
    // shakes ends where a new one is placed.
    auto* group = new QSequentialAnimationGroup(this);
    for (const auto& [from, to] : {std::pair{0.0, 1.0}, std::pair{1.0, 0.0}}) {
        auto* move = new QVariantAnimation(group);
        move->setDuration(300);
        move->setStartValue(from);
        move->setEndValue(to);
        move->setEasingCurve(QEasingCurve::InElastic);
        connect(move, &QVariantAnimation::valueChanged, this, [this](const QVariant& share) {
            m_aside = share.toReal();
            placeCard();
        });
        group->addAnimation(move);
    }
    connect(group, &QAbstractAnimation::finished, this, [this] {
        m_aside = 0;
        placeCard();
    });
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
