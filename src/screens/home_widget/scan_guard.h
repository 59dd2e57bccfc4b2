#pragma once

#include "screens/home_widget/scan_burst_filter.h"
#include "state/home_widget/scan_burst.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

class QKeyEvent;
class QWidget;

// Keeps a scanner's code out of widgets that must never take one (an
// amount, a dialog's buttons): the keys typed into them are held until the
// ScanBurst rule tells them apart. A burst (at least minKeys keys, each
// within maxGapMs of the one before, ended by Enter as soon or by no key
// for longer) goes to `onScan` as its code and never reaches the widget;
// its Enter presses nothing. A person's keys (a longer gap, an autorepeated
// key, a key that types nothing) go on to the widget they were typed into,
// in order. Installed on the application, so a burst's first key is held
// too. Lives as the owner's child.
class ScanGuard : public QObject {
    Q_OBJECT
public:
    // Whether a key typed into the widget is to be watched.
    using Guards = std::function<bool(const QWidget* widget)>;

    ScanGuard(QObject* owner, Guards guards, std::function<void(const std::string& code)> onScan);
    ~ScanGuard() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A burst's end without Enter, once what was already queued is handled.
    void burstOver(long long serial);
    void takeBurst();
    // The keys held go on to where they were typed, in order.
    void release();

    Guards m_guards;
    std::function<void(const std::string&)> m_onScan;
    ScanBurst m_run;
    std::vector<ScanBurstFilter::Key> m_held;
    QPointer<QWidget> m_target;
    long long m_serial = 0;
    bool m_releasing = false;
    // The burst taken last: its scanner's Enter, however late it is
    // handled, is part of it.
    ScanBurst m_taken;
};
