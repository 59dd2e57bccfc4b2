#include "screens/home_widget/scan_guard.h"

#include "helpers/timers.h"
#include "state/home_widget/key_time.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

bool isEnter(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

// A scanner holds Shift for a capital as a keyboard does: no key of its own.
bool isModifier(const QKeyEvent& key) {
    switch (key.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
        return true;
    default:
        return false;
    }
}

} // namespace

ScanGuard::ScanGuard(QObject* owner, Guards guards, std::function<void(const std::string&)> onScan)
    : QObject(owner), m_guards(std::move(guards)), m_onScan(std::move(onScan)) {
    qApp->installEventFilter(this);
}

ScanGuard::~ScanGuard() {
    if (qApp)
        qApp->removeEventFilter(this);
}

bool ScanGuard::eventFilter(QObject* watched, QEvent* event) {
    // Keys typed before a click land before it acts: no scanner clicks.
    if (event->type() == QEvent::MouseButtonPress && !m_held.empty())
        release();
    if (event->type() != QEvent::KeyPress || m_releasing)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !widget->isVisible() || !m_guards(widget))
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (isModifier(*key))
        return false;
    const DateTime at = KeyTime::of(*key);
    if (isEnter(*key)) {
        if (m_held.empty()) {
            // The Enter of a code already taken.
            const bool taken = m_taken.joins(at);
            m_taken.clear();
            return taken;
        }
        if (m_run.endsBurst(at)) {
            takeBurst();
            return true;
        }
        release();
        return false;
    }
    if (!ScanBurstFilter::typesText(*key) || key->isAutoRepeat()) {
        release(); // after the keys typed before it
        return false;
    }
    if (!m_held.empty() && !m_run.joins(at))
        release(); // a person's keys: the gap was longer than a scanner leaves
    m_run.key(key->text().toStdString(), at);
    m_held.push_back({key->key(), key->modifiers(), key->text(), key->timestamp()});
    m_target = widget;
    const long long serial = ++m_serial;
    Timers::singleShot(ScanBurst::maxGapMs + 1, this, [this, serial]() {
        // Keys handled late may be waiting behind this wait: they count first.
        QMetaObject::invokeMethod(this, [this, serial]() { burstOver(serial); }, Qt::QueuedConnection);
    });
    return true;
}

void ScanGuard::burstOver(long long serial) {
    if (serial != m_serial)
        return;
    if (m_run.keys() >= ScanBurst::minKeys)
        takeBurst(); // a scanner that sends no Enter
    else
        release();
}

void ScanGuard::takeBurst() {
    const std::string code = m_run.text();
    m_taken = m_run;
    m_held.clear();
    m_run.clear();
    ++m_serial;
    m_onScan(code);
}

void ScanGuard::release() {
    std::vector<ScanBurstFilter::Key> keys = std::move(m_held);
    m_held.clear();
    m_run.clear();
    ++m_serial;
    const QPointer<QWidget> target = m_target;
    if (!target || !target->isVisible() || keys.empty())
        return;
    m_releasing = true;
    ScanBurstFilter::type(target, keys);
    m_releasing = false;
}
