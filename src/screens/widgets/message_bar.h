#pragma once

#include "helpers/date_time.h"
#include "screens/messenger_key.h"

#include <QColor>
#include <QLabel>
#include <QPointer>

#include <deque>
#include <vector>

// The transient message bar at the foot of a window: one line of white text on
// a box in the colour of the message's kind, over whatever screen is shown
// but above the controls that screen keeps clear, until its time is up or
// the next message replaces it. A message given more
// than the usual time (a sale's tickets not printed) is not cut short: the
// messages after it wait until it is dismissed or its time is up.
//
// A message with a topic (an unknown code, named as the next scan begins)
// tells what happens now, so it never waits: it takes the place of one of
// its topic on show, drops those of its topic still waiting, and shows at
// once for its own time. A held message of another topic that it covers
// is paused, not cut short: the rest of its time comes next, before the
// messages that were waiting behind it.
class MessageBar : public QLabel, public MessengerState {
    Q_OBJECT
public:
    explicit MessageBar(QWidget* parent);

    void showMessage(const std::string& text, int durationMs = 0,
                     MessageKind kind = MessageKind::information, const std::string& topic = {}) override;
    // Takes the message away before its time is up, and its copy over a
    // dialog with it.
    void dismiss();
    // The message shown, empty when none is.
    QString currentText() const { return isVisible() ? text() : QString(); }
    // The kind of the message shown last.
    MessageKind currentKind() const { return m_kind; }

    // The box colour of each kind of message.
    static QColor colourOf(MessageKind kind);

    // Marks a control the bar of its window never covers: the bar rises
    // above it while it is shown beneath the bar (a screen's buttons at the
    // foot of the window).
    static void keepClear(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A click on the bar (or on its copy over a dialog) dismisses both: a
    // message that stays long need not be waited out.
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct Message {
        std::string text;
        int durationMs = 0;
        MessageKind kind = MessageKind::information;
        std::string topic;
        bool held = false; // the messages after it wait for it
    };

    // Shows the message now, and over a dialog that covers the window.
    void present(const Message& message);
    void display(const QString& text, int durationMs, MessageKind kind);
    void place();
    // What the bar must not cover, in the coordinates it is moved in: the
    // controls marked kept clear and, over a dialog, every control of it.
    std::vector<QRect> keptClear() const;
    // The lowest bottom edge inside `area` at which the bar, between `left`
    // and `right`, covers none of them.
    int clearBottom(const QRect& area, int left, int right) const;
    // The same message over a dialog or popup that covers this bar's
    // window, so it is not shown under it, clear of the dialog's controls.
    // The dialog owns it.
    void showOver(QWidget* cover, const QString& text, int durationMs, MessageKind kind);

    // Shows the next waiting message, if any, once a held one has gone.
    void showNext();

    std::deque<Message> m_waiting;
    // The message on show (while the bar is visible), and since when.
    Message m_shown;
    DateTime m_shownAt;
    quint64 m_generation = 0;
    MessageKind m_kind = MessageKind::information;
    QPointer<MessageBar> m_twin;
    // For a copy shown over a dialog: the bar it copies.
    QPointer<MessageBar> m_origin;
};
