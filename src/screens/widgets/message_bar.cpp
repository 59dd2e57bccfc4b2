#include "screens/widgets/message_bar.h"

#include "helpers/clock.h"
#include "helpers/timers.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>

namespace {

constexpr const char* keptClearProperty = "messageBarKeepsClear";

QString styleFor(MessageKind kind) {
    return QStringLiteral("QLabel#MessageBar { background-color: %1; color: white; border-radius: 4px;"
                          " padding: 14px 16px; font-size: 14pt; }")
        .arg(MessageBar::colourOf(kind).name());
}

} // namespace

MessageBar::MessageBar(QWidget* parent) : QLabel(parent) {
    setObjectName("MessageBar");
    // Messages carry outside text (push notifications, server errors): shown
    // as written, never read as markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setStyleSheet(styleFor(m_kind));
    hide();
    parent->installEventFilter(this);
}

QColor MessageBar::colourOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::success:
        return QColor(0x4C, 0xAF, 0x50);
    case MessageKind::error:
        return QColor(0xF4, 0x43, 0x36);
    case MessageKind::warning:
        return QColor(0xE6, 0x51, 0x00);
    case MessageKind::information:
        break;
    }
    return QColor(0x32, 0x32, 0x32);
}

void MessageBar::showMessage(const std::string& text, int durationMs, MessageKind kind, const std::string& topic) {
    const int usualMs = Timers::durations().messageBarMs;
    Message message{text, durationMs > 0 ? durationMs : usualMs, kind, topic, false};
    message.held = message.durationMs > usualMs;
    if (!topic.empty()) {
        // Waiting, it would turn up later beside whatever the cashier does
        // by then (a payment dialog), naming what is long past.
        std::erase_if(m_waiting, [&topic](const Message& waiting) { return waiting.topic == topic; });
        if (isVisible() && m_shown.held && m_shown.topic != topic) {
            Message rest = m_shown;
            const auto shownMs = (Clock::localNow().microsSinceEpoch() - m_shownAt.microsSinceEpoch()) / 1000;
            rest.durationMs = static_cast<int>(m_shown.durationMs - shownMs);
            if (rest.durationMs > 0)
                m_waiting.push_front(std::move(rest));
        }
        present(message);
        return;
    }
    if (m_shown.held && isVisible()) {
        m_waiting.push_back(std::move(message));
        return;
    }
    present(message);
}

void MessageBar::present(const Message& message) {
    m_shown = message;
    m_shownAt = Clock::localNow();
    const QString text = QString::fromStdString(message.text);
    display(text, message.durationMs, message.kind);
    QWidget* cover = QApplication::activePopupWidget();
    if (!cover)
        cover = QApplication::activeModalWidget();
    if (cover && cover != window() && cover->isVisible())
        showOver(cover, text, message.durationMs, message.kind);
}

void MessageBar::showOver(QWidget* cover, const QString& text, int durationMs, MessageKind kind) {
    if (!m_twin || m_twin->parentWidget() != cover) {
        delete m_twin;
        m_twin = new MessageBar(cover);
        m_twin->m_origin = this;
    }
    m_twin->display(text, durationMs, kind);
}

void MessageBar::display(const QString& text, int ms, MessageKind kind) {
    if (kind != m_kind) {
        m_kind = kind;
        setStyleSheet(styleFor(kind));
    }
    setText(text);
    place();
    show();
    raise();
    const quint64 generation = ++m_generation;
    Timers::singleShot(ms, this, [this, generation] {
        if (generation == m_generation) {
            hide();
            showNext();
        }
    });
}

void MessageBar::showNext() {
    m_shown.held = false;
    if (m_waiting.empty())
        return;
    const Message next = m_waiting.front();
    m_waiting.pop_front();
    present(next);
}

void MessageBar::dismiss() {
    ++m_generation; // the pending time-out no longer applies
    hide();
    if (m_twin)
        m_twin->dismiss();
    showNext();
}

void MessageBar::mousePressEvent(QMouseEvent* event) {
    if (m_origin)
        m_origin->dismiss();
    else
        dismiss();
    event->accept();
}

bool MessageBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize && isVisible())
        place();
    return QLabel::eventFilter(watched, event);
}

void MessageBar::keepClear(QWidget* widget) {
    widget->setProperty(keptClearProperty, true);
}

void MessageBar::place() {
    auto* host = parentWidget();
    const int w = qMin(host->width() - 32, 720);
    setFixedWidth(qMax(w, 200));
    adjustSize();
    const int left = (host->width() - width()) / 2;
    const int bottom = qMin(host->height() - 16, clearBottom(left, left + width()));
    move(left, qMax(0, bottom - height()));
}

int MessageBar::clearBottom(int left, int right) const {
    auto* host = parentWidget();
    int bottom = host->height();
    for (const QWidget* kept : host->findChildren<QWidget*>()) {
        if (!kept->property(keptClearProperty).toBool() || !kept->isVisible() || kept->window() != window())
            continue;
        // What shows of it: clipped by every parent, a scrolled-away part not.
        QRect shown(kept->mapTo(host, QPoint(0, 0)), kept->size());
        for (const QWidget* parent = kept->parentWidget(); parent && parent != host;
             parent = parent->parentWidget())
            shown &= QRect(parent->mapTo(host, QPoint(0, 0)), parent->size());
        shown &= host->rect();
        if (!shown.isEmpty() && shown.left() < right && shown.right() >= left)
            bottom = qMin(bottom, shown.top() - 8);
    }
    return bottom;
}
