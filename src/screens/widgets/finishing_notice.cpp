#include "screens/widgets/finishing_notice.h"

#include <QEvent>

FinishingNotice::FinishingNotice(QWidget* over) : QLabel(QStringLiteral("Finishing the sale…"), over) {
    setObjectName("FinishingSale");
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("QLabel { background-color: rgba(255, 255, 255, 235); color: "
                                 "#05549B; font-size: 24px; font-weight: bold; }"));
    setGeometry(over->rect());
    hide();
    over->installEventFilter(this);
}

bool FinishingNotice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QLabel::eventFilter(watched, event);
}
