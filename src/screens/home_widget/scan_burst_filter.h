#pragma once

#include "state/home_widget/scan_burst.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QKeyEvent;
class QWidget;

// Holds the keys typed into a window (a dialog over the sales screen) until
// it is told whether they are a scanner's burst or a person's typing. A
// person's keys then go on to the widget they were typed into, in order, as
// soon as a gap longer than a scanner's shows; a burst ended by Enter goes
// to `onBurst`, and what that leaves the window takes as typed. Installed
// on the application, so a burst's first key is held too.
class ScanBurstFilter : public QObject {
    Q_OBJECT
public:
    struct Key {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        quint64 stamp = 0; // the key's own (KeyTime), kept when it is sent again
    };
    // onBurst: true when it took the burst (its keys and Enter then reach
    // the window no more), false to hand them to the window as typed.
    // gapMs: the longest gap between a burst's keys, asked as each run of
    // keys begins; the burst rule's when none is given.
    ScanBurstFilter(QWidget* window, std::function<bool(const std::vector<Key>&)> onBurst,
                    std::function<int()> gapMs = {});
    ~ScanBurstFilter() override;

    // A key that types a character (no Control, Alt or Meta held).
    static bool typesText(const QKeyEvent& key);
    // Types the keys into the widget, in order, while it lasts, each with
    // its own stamp.
    static void type(QWidget* target, const std::vector<Key>& keys);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The keys held go on to where they were typed, in order.
    void release();

    QPointer<QWidget> m_window;
    std::function<bool(const std::vector<Key>&)> m_onBurst;
    std::function<int()> m_gapMs;
    ScanBurst m_run;
    std::vector<Key> m_held;
    QPointer<QWidget> m_target;
    long long m_serial = 0;
    bool m_releasing = false;
};
