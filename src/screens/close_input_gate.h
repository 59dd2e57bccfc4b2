#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// While a close of the till waits for a sale: nothing is typed, rung up or
// opened beneath the close's notice. No key, click or shortcut reaches the
// window or a dialog of it (keys a field held for a scan, sent on later,
// included), what lies under the notice is disabled so it cannot take the
// keyboard back (a screen built meanwhile too), a scanner's code whose end
// was still due (no Return) and an action waiting for the keys to rest are
// dropped, and the dialogs open over the window are put away, so the notice
// is what the cashier reads. Lives as the window's child, to its end.
class CloseInputGate : public QObject {
    Q_OBJECT
public:
    CloseInputGate(QWidget* window, QWidget* notice);
    ~CloseInputGate() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window itself, or a widget or dialog anywhere inside it.
    bool isOfWindow(const QObject* object) const;

    QWidget* m_window;
    QPointer<QWidget> m_notice;
};
