#include "screens/home_widget/scan_burst_filter.h"

#include "helpers/timers.h"
#include "state/home_widget/key_time.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

ScanBurstFilter::ScanBurstFilter(QWidget* window, std::function<bool(const std::vector<Key>&)> onBurst)
    : QObject(window), m_window(window), m_onBurst(std::move(onBurst)) {
    qApp->installEventFilter(this);
}

ScanBurstFilter::~ScanBurstFilter() {
    qApp->removeEventFilter(this);
}

bool ScanBurstFilter::typesText(const QKeyEvent& key) {
    return !key.text().isEmpty() && key.text().at(0).isPrint() &&
           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

bool ScanBurstFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || m_releasing || !m_window || !m_window->isVisible())
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget != m_window && !m_window->isAncestorOf(widget)))
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const DateTime now = KeyTime::of(*key);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (m_held.empty())
            return false;
        if (m_run.endsBurst(now)) {
            std::vector<Key> keys = std::move(m_held);
            m_held.clear();
            m_run.clear();
            ++m_serial;
            // Whether taken or kept, a scanner's Enter presses no button of the window.
            if (!m_onBurst(keys)) {
                m_held = std::move(keys);
                release();
            }
            return true;
        }
        release();
        return false;
    }
    if (!typesText(*key)) {
        release(); // arrows, Backspace, Tab: after the keys typed before them
        return false;
    }
    if (!m_held.empty() && !m_run.joins(now))
        release(); // a person's keys: the gap was longer than a scanner leaves
    m_run.key(key->text().toStdString(), now);
    m_held.push_back({key->key(), key->modifiers(), key->text(), key->timestamp()});
    m_target = widget;
    const long long serial = ++m_serial;
    // Just past the longest gap a scanner leaves: no key came, so a person typed.
    Timers::singleShot(ScanBurst::maxGapMs + 1, this, [this, serial]() {
        // Keys that came in while the till was busy are handled in the same
        // pass as this wait: only once they are is the gap known.
        QMetaObject::invokeMethod(
            this,
            [this, serial]() {
                if (serial == m_serial)
                    release();
            },
            Qt::QueuedConnection);
    });
    return true;
}

void ScanBurstFilter::release() {
    std::vector<Key> keys = std::move(m_held);
    m_held.clear();
    m_run.clear();
    ++m_serial;
    QPointer<QWidget> target = m_target;
    if (!target && m_window)
        target = m_window->focusWidget();
    if (!target || !m_window || !m_window->isVisible())
        return;
    m_releasing = true;
    type(target, keys);
    m_releasing = false;
}

void ScanBurstFilter::type(QWidget* target, const std::vector<Key>& keys) {
    QPointer<QWidget> alive(target);
    for (const Key& held : keys) {
        if (!alive)
            return;
        QKeyEvent press(QEvent::KeyPress, held.key, held.modifiers, held.text);
        press.setTimestamp(held.stamp);
        QApplication::sendEvent(alive, &press);
        if (!alive)
            return;
        QKeyEvent up(QEvent::KeyRelease, held.key, held.modifiers, held.text);
        up.setTimestamp(held.stamp);
        QApplication::sendEvent(alive, &up);
    }
}
