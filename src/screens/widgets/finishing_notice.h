#pragma once

#include <QLabel>

// "Finishing the sale…" over a whole widget (the cart, or the window being
// closed), following its size: the till is finishing a sale, and what lies
// under it is not to be used meanwhile. Hidden until shown.
class FinishingNotice : public QLabel {
    Q_OBJECT
public:
    explicit FinishingNotice(QWidget* over);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
