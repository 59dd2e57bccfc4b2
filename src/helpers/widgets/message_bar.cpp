/*
 * Shows a passing message across the foot of the host widget. Each showMessage places the bar,
 * raises it above the host's other children and starts a timer to hide it; the event filter on the
 * host places it again when the host is resized.
 */
#include "helpers/widgets/message_bar.h"

#include "helpers/timers.h"

#include <QEvent>

MessageBar::MessageBar(QWidget* parent) : QLabel(parent) {
    setObjectName("MessageBar");
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setStyleSheet("QLabel#MessageBar { background-color: #323232; color: white; border-radius: 4px;"
                  " padding: 14px 16px; font-size: 14pt; }");
    hide();
    parent->installEventFilter(this);
}

void MessageBar::showMessage(const std::string& message, int durationMs) {
    // A duration of zero or less means the default one.
    const int ms = durationMs > 0 ? durationMs : Timers::durations().messageBarMs;
    setText(QString::fromStdString(message));
    place();
    show();
    raise();
    // Every message takes a new number and its timer remembers it. If message 2 replaces message
    // 1, the first timer finds 1 against 2 and leaves the newer text up.
    const quint64 generation = ++m_generation;
    Timers::singleShot(ms, this, [this, generation] {
        if (generation == m_generation)
            hide();
    });
}

bool MessageBar::eventFilter(QObject* watched, QEvent* event) {
    // A hidden bar is skipped because showMessage places it before showing.
    if (watched == parent() && event->type() == QEvent::Resize && isVisible())
        place();
    return QLabel::eventFilter(watched, event);
}

void MessageBar::place() {
    auto* host = parentWidget();
    // A host 1000 wide gives min(968, 720) = 720 and x = 140; one 200 wide gives 168, lifted to
    // 200.
    const int w = qMin(host->width() - 32, 720);
    setFixedWidth(qMax(w, 200));
    adjustSize();
    move((host->width() - width()) / 2, host->height() - height() - 16);
}
