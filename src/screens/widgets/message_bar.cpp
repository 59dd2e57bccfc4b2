#include "screens/widgets/message_bar.h"

#include "helpers/clock.h"
#include "helpers/timers.h"
#include "screens/widgets/icon_button_widget.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>

namespace {

constexpr const char* keptClearProperty = "messageBarKeepsClear";

QString styleFor(MessageKind kind) {
    return QStringLiteral("QLabel#MessageBar { background-color: %1; color: white; border-radius: 4px;"
                          " padding: 14px 16px; font-size: 14pt; }")
        .arg(MessageBar::colourOf(kind).name());
}

// What a cashier presses or types in: over a dialog the message leaves all
// of these free. A scroll bar runs the whole height and is not what a
// message asks for.
bool isControl(const QWidget* widget) {
    if (qobject_cast<const QScrollBar*>(widget))
        return false;
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const IconButtonWidget*>(widget);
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
        // A dialog may be far smaller than the window (the open-register
        // one): the copy then shows in a window of its own over the covered
        // window, beside the dialog's controls rather than over them. It
        // stays clickable (a child of the modal dialog) and never takes the
        // keys. A press outside a popup closes the popup, so over one the
        // copy stays inside it.
        if (cover->windowType() != Qt::Popup) {
            m_twin->setWindowFlags(Qt::ToolTip);
            m_twin->setAttribute(Qt::WA_ShowWithoutActivating);
        }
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
    if (watched != parent())
        return QLabel::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
        if (isVisible())
            place();
        if (m_twin && m_twin->isVisible())
            m_twin->place();
        break;
    case QEvent::Move:
    case QEvent::LayoutRequest:
        // A copy over a dialog follows the dialog and its controls as they
        // move, and as a form comes in after loading.
        if (m_origin && isVisible())
            QTimer::singleShot(0, this, [this] {
                if (isVisible())
                    place();
            });
        break;
    case QEvent::Hide:
        // A copy in a window of its own does not go with the dialog by itself.
        if (m_origin && isWindow())
            hide();
        break;
    default:
        break;
    }
    return QLabel::eventFilter(watched, event);
}

void MessageBar::keepClear(QWidget* widget) {
    widget->setProperty(keptClearProperty, true);
}

void MessageBar::place() {
    // A copy in a window of its own is placed over the covered window, in
    // screen coordinates; any other bar in its parent.
    QWidget* over = isWindow() && m_origin ? m_origin->window() : parentWidget();
    const QRect area = isWindow() ? QRect(over->mapToGlobal(QPoint(0, 0)), over->size()) : over->rect();
    setFixedWidth(qMax(qMin(area.width() - 32, 720), 200));
    adjustSize();
    const int left = area.left() + (area.width() - width()) / 2;
    move(left, qMax(area.top(), clearBottom(area, left, left + width()) - height()));
}

std::vector<QRect> MessageBar::keptClear() const {
    std::vector<QRect> kept;
    QWidget* host = parentWidget();
    const QPoint offset = isWindow() ? host->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
    for (const QWidget* widget : host->findChildren<QWidget*>()) {
        if (widget == this || !widget->isVisible() || widget->window() != host->window())
            continue;
        if (!widget->property(keptClearProperty).toBool() && !(m_origin && isControl(widget)))
            continue;
        // What shows of it: clipped by every parent, a scrolled-away part not.
        QRect shown(widget->mapTo(host, QPoint(0, 0)), widget->size());
        for (const QWidget* parent = widget->parentWidget(); parent && parent != host;
             parent = parent->parentWidget())
            shown &= QRect(parent->mapTo(host, QPoint(0, 0)), parent->size());
        shown &= host->rect();
        if (!shown.isEmpty())
            kept.push_back(shown.translated(offset));
    }
    return kept;
}

int MessageBar::clearBottom(const QRect& area, int left, int right) const {
    const std::vector<QRect> kept = keptClear();
    const int foot = area.bottom() + 1 - 16;
    int bottom = foot;
    // Up from the foot, above each control in the way, to the first place
    // that covers none of them (with a gap of 8 to the one beneath).
    while (bottom - height() >= area.top()) {
        const QRect band(left, bottom - height(), right - left, height() + 8);
        int above = bottom;
        for (const QRect& rect : kept)
            if (rect.intersects(band))
                above = qMin(above, rect.top() - 8);
        if (above == bottom)
            return bottom;
        bottom = above;
    }
    // No such place: at the foot, as on a screen without controls to keep clear.
    return foot;
}
