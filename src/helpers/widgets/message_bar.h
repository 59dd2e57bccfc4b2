#pragma once

#include "helpers/messenger_key.h"

#include <QLabel>

// The transient message bar at the foot of a window: one line of white text on
// a dark box, over whatever screen is shown, until its time is up or the next
// message replaces it.
class MessageBar : public QLabel, public MessengerState {
    Q_OBJECT
public:
    explicit MessageBar(QWidget* parent);

    void showMessage(const std::string& text, int durationMs = 0) override;
    // The message shown, empty when none is.
    QString currentText() const { return isVisible() ? text() : QString(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    quint64 m_generation = 0;
};
