#include "screens/home_widget/scan_burst_filter.h"

#include "screens/home_widget/press_hold.h"
#include "state/home_widget/key_time.h"
#include "state/home_widget/scan_run.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

bool isEnter(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

} // namespace

ScanBurstFilter::ScanBurstFilter(QObject* owner, Watches watches, OnBurst onBurst, HandOn handOn)
    : QObject(owner), m_watches(std::move(watches)), m_onBurst(std::move(onBurst)), m_handOn(std::move(handOn)),
      m_run(new ScanRun(this)) {
    // A press made past the gap finds every key before it come: the keys
    // are decided as at their end before it acts; one within it waits.
    m_presses = new PressHold(this, [this](DateTime at) {
        if (m_held.empty() || m_releasing)
            return PressHold::Finds::none;
        if (m_run->pressWaits(at))
            return PressHold::Finds::waits;
        end(m_run->run().isBurst());
        return PressHold::Finds::decided;
    });
    connect(m_run, &ScanRun::over, this, [this](bool burst) {
        if (!m_held.empty())
            end(burst);
    });
    qApp->installEventFilter(this);
}

ScanBurstFilter::~ScanBurstFilter() {
    if (qApp)
        qApp->removeEventFilter(this);
}

bool ScanBurstFilter::typesText(const QKeyEvent& key) {
    return !key.text().isEmpty() && key.text().at(0).isPrint() &&
           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

bool ScanBurstFilter::isModifier(const QKeyEvent& key) {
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

std::string ScanBurstFilter::textOf(const std::vector<Key>& keys) {
    QString text;
    for (const Key& key : keys)
        text += key.text;
    return text.toStdString();
}

bool ScanBurstFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || m_releasing)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !m_watches(widget))
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (m_handOn && !widget->window()->isVisible()) {
        handOnClosed(*key);
        return true;
    }
    if (!widget->isVisible())
        return false;
    const DateTime at = KeyTime::of(*key);
    if (!m_held.empty() && !(isModifier(*key) && key->isAutoRepeat()) && m_run->endedBy(at)) {
        // Every key made before this one has come: the held run is decided
        // as at its end, before this key begins a run of its own (a Shift
        // among them, the next code's first capital).
        const QPointer<QWidget> typedInto(widget);
        const QPointer<ScanBurstFilter> self(this);
        const bool pressesHeld = m_presses->holding();
        const HandOn handOn = m_handOn;
        end(m_run->run().isBurst());
        // Taking it may have closed what the key was typed into (the offer
        // hands a code on): the key goes after the code. A click held
        // before it may have moved the keyboard: the key goes there.
        const bool closed = !self || !typedInto || !typedInto->isVisible() || !m_watches(typedInto);
        if (closed || (pressesHeld && QApplication::focusWidget() != typedInto))
            return passOn(typedInto, *key, closed ? handOn : HandOn{});
    }
    if (isModifier(*key)) {
        // It goes on at once, and again with the keys held: where they are
        // typed (the search box) it keeps their pace as here.
        if (!key->isAutoRepeat() && !m_held.empty())
            m_held.push_back({key->key(), key->modifiers(), key->text(), key->timestamp()});
        m_run->modifier(at, key->isAutoRepeat());
        return false;
    }
    if (isEnter(*key)) {
        if (m_held.empty()) {
            // The Return of a code already taken.
            const bool taken = m_run->isTakensReturn(at);
            m_run->forgetTaken();
            return taken;
        }
        if (m_run->isBurstsReturn(at)) {
            takeBurst(key->timestamp());
            return true;
        }
        release();
        return false;
    }
    if (!typesText(*key)) {
        release(); // arrows, Backspace, Tab: after the keys typed before them
        return false;
    }
    m_run->key(key->text().toStdString(), at, key->isAutoRepeat());
    m_held.push_back({key->key(), key->modifiers(), key->text(), key->timestamp()});
    m_target = widget;
    return true;
}

void ScanBurstFilter::end(bool burst) {
    if (burst)
        takeBurst(std::nullopt); // a scanner that sends no Return
    else
        release();
}

bool ScanBurstFilter::passOn(const QWidget* from, const QKeyEvent& key, const HandOn& handOn) {
    const std::vector<Key> keys{{key.key(), key.modifiers(), key.text(), key.timestamp()}};
    // Qt's focus still names the closed window until the window system says
    // another has the keyboard.
    if (handOn) {
        handOn(keys);
        return true;
    }
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus == from || !focus->isVisible())
        return false;
    type(focus, keys);
    return true;
}

void ScanBurstFilter::handOnClosed(const QKeyEvent& key) {
    if (isEnter(key) && m_held.empty()) {
        const bool taken = m_run->isTakensReturn(KeyTime::of(key));
        m_run->forgetTaken();
        if (taken)
            return;
    }
    const HandOn handOn = m_handOn;
    release();
    handOn({{key.key(), key.modifiers(), key.text(), key.timestamp()}});
}

void ScanBurstFilter::takeBurst(std::optional<quint64> returnStamp) {
    std::vector<Key> keys = std::move(m_held);
    m_held.clear();
    m_run->taken();
    m_run->clear();
    const QPointer<ScanBurstFilter> self(this);
    if (m_onBurst(keys, returnStamp) == Burst::typed && self) {
        m_held = std::move(keys);
        release();
        return;
    }
    if (self)
        m_presses->deliver();
}

void ScanBurstFilter::release() {
    std::vector<Key> keys = std::move(m_held);
    m_held.clear();
    m_run->clear();
    const QPointer<QWidget> target = m_target;
    QPointer<ScanBurstFilter> self(this);
    if (!keys.empty()) {
        if (target && target->isVisible()) {
            m_releasing = true;
            type(target, keys);
            if (!self)
                return;
            m_releasing = false;
        } else if (m_handOn) {
            // What they were typed into closed while they were held.
            m_handOn(keys);
            if (!self)
                return;
        }
    }
    // The keys are in: a click held for them acts now.
    m_presses->deliver();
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
