#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class PressHold;
class QKeyEvent;
class QWidget;
class ScanRun;

// Keeps a scanner's code out of fields that must not take it as typed (an
// amount, a dialog's buttons, the "Add Product" offer as it opened): the
// keys typed into a watched widget are held from the first one until the
// one rule every field uses (ScanBurst, over ScanRun) tells a scanner's
// burst from a person's typing. A burst, ended by its Return or by no key
// for longer, goes to `onBurst` with its keys, and the field says what it
// does with it: takes it (rings it up, refuses and names it) or has it
// typed. Either way its Return presses nothing, also when it comes after
// the burst's end. A person's keys go on to the widget they were typed
// into, in order. The held run is decided by the rule at its end
// (ScanRun::endMs after the last key was made, so a key waits no more than
// 100 ms) or, when a key comes first that does not join it (the next code,
// a person's next key, a Shift), as at its end before that key is counted.
// A person's keys also go on before a key that is not a character (a Shift
// goes on at once and leaves them held: it may be a scanner's capital). A
// click or a touch made while keys are held acts only once they are
// decided: at once when made past the rule's gap after the last key (by
// stamps), else at the run's end or at a key that does not join (PressHold);
// the keys are then taken or typed as at their end, before the press acts.
// Installed on the application, one for each screen or
// dialog that judges keys, so a burst's first key is held too. Lives as the
// owner's child.
//
// A window that closes under the keys (the offer handing its code on) still
// gets those the window system addressed to it before the keyboard left it;
// given a `handOn`, they and the keys held for it go there, in order, each
// with its stamp, never to whatever has Qt's focus meanwhile.
class ScanBurstFilter : public QObject {
    Q_OBJECT
public:
    struct Key {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        quint64 stamp = 0; // the key's own (KeyTime), kept when it is sent again
    };
    // What the field did with a burst.
    enum class Burst { taken, typed };
    // Whether a key typed into the widget is to be watched.
    using Watches = std::function<bool(const QWidget* widget)>;
    // The burst's keys, and its Return's stamp when it came with one.
    using OnBurst = std::function<Burst(const std::vector<Key>& keys, std::optional<quint64> returnStamp)>;
    // Where the keys typed into a watched window go once it has closed.
    using HandOn = std::function<void(const std::vector<Key>& keys)>;

    ScanBurstFilter(QObject* owner, Watches watches, OnBurst onBurst, HandOn handOn = {});
    ~ScanBurstFilter() override;

    // A key that types a character (no Control, Alt or Meta held).
    static bool typesText(const QKeyEvent& key);
    // Shift and the like: no key of their own.
    static bool isModifier(const QKeyEvent& key);
    // What the keys type, in order.
    static std::string textOf(const std::vector<Key>& keys);
    // Types the keys into the widget, in order, while it lasts, each with
    // its own stamp.
    static void type(QWidget* target, const std::vector<Key>& keys);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The held run is over: a burst is handed to the field, a person's keys go on.
    void end(bool burst);
    // A key typed into what no longer takes it goes to `handOn`, or without
    // one to the widget with the keyboard now; whether it went.
    static bool passOn(const QWidget* from, const QKeyEvent& key, const HandOn& handOn);
    // A key addressed to a watched window that has closed: after the keys
    // held, it goes to `handOn` (the Return of a code taken goes nowhere).
    void handOnClosed(const QKeyEvent& key);
    void takeBurst(std::optional<quint64> returnStamp);
    // The keys held go on to where they were typed, in order.
    void release();

    Watches m_watches;
    OnBurst m_onBurst;
    HandOn m_handOn;
    ScanRun* m_run;
    std::vector<Key> m_held;
    QPointer<QWidget> m_target;
    bool m_releasing = false;
    PressHold* m_presses;
};
