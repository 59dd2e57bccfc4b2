#include "screens/kitchen_display/arrival_popup.h"

#include "helpers/timers.h"
#include "screens/kitchen_display/ringing_bell.h"

#include <QEasingCurve>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

ArrivalPopup* ArrivalPopup::show(QWidget* window, const QString& title, const QString& message) {
    auto* popup = new ArrivalPopup(window, title, message);
    popup->QWidget::show();
    popup->raise();
    return popup;
}

ArrivalPopup::ArrivalPopup(QWidget* window, const QString& title, const QString& message)
    : BlurredBackdrop(window, blurSigma, veilTint), m_card(new QFrame(this)), m_bell(new RingingBell(m_card)),
      m_ring(new QVariantAnimation(this)) {
    setObjectName("ArrivalPopup");

    m_card->setObjectName("ArrivalCard");
    m_card->setStyleSheet(
        "QFrame#ArrivalCard { background: rgba(255, 255, 255, 242); border-radius: 16px; }");
    auto* shadow = new QGraphicsDropShadowEffect(m_card);
    shadow->setBlurRadius(20);
    m_card->setGraphicsEffect(shadow);
    auto* row = new QHBoxLayout(m_card);
    row->setContentsMargins(24, 20, 24, 20);
    row->addWidget(m_bell, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout();
    auto* titleLabel = new QLabel(title, m_card);
    titleLabel->setObjectName("PopupTitle");
    titleLabel->setTextFormat(Qt::PlainText);
    QFont titleFont = titleLabel->font();
    titleFont.setPointSize(16);
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);
    auto* messageLabel = new QLabel(message, m_card);
    messageLabel->setObjectName("PopupMessage");
    messageLabel->setTextFormat(Qt::PlainText);
    QFont messageFont = messageLabel->font();
    messageFont.setPointSize(14);
    messageLabel->setFont(messageFont);
    texts->addWidget(titleLabel);
    texts->addWidget(messageLabel);
    row->addLayout(texts);
    m_card->adjustSize();
    placeCard();
    // The veil is shown as it is made, over a window already on screen; a
    // child added to a shown widget stays hidden until shown itself.
    m_card->show();

    // The bell rocks once from -0.3 to +0.3 radians.
    m_bell->setAngle(-0.3);
    m_ring->setDuration(Timers::durations().bellRockMs);
    m_ring->setStartValue(-0.3);
    m_ring->setEndValue(0.3);
    m_ring->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_ring, &QVariantAnimation::valueChanged, m_bell,
            [this](const QVariant& angle) { m_bell->setAngle(angle.toReal()); });
    m_ring->start();

    const int gapMs = Timers::durations().arrivalShakeGapMs;
    for (int i = 0; i < 6; ++i)
        Timers::singleShot(i * gapMs, this, [this] { shake(); });
    Timers::singleShot(Timers::durations().arrivalPopupMs, this, [this] { deleteLater(); });
}

void ArrivalPopup::placeCard() {
    m_card->move((width() - m_card->width()) / 2, (height() - m_card->height()) / 2);
}

void ArrivalPopup::shake() {
    ++m_shakes;
    const QPoint home((width() - m_card->width()) / 2, (height() - m_card->height()) / 2);
    const QPoint aside = home + QPoint(m_card->width() / 50, 0);
    auto* group = new QSequentialAnimationGroup(this);
    auto* out = new QPropertyAnimation(m_card, "pos", group);
    out->setDuration(300);
    out->setStartValue(home);
    out->setEndValue(aside);
    out->setEasingCurve(QEasingCurve::InElastic);
    auto* back = new QPropertyAnimation(m_card, "pos", group);
    back->setDuration(300);
    back->setStartValue(aside);
    back->setEndValue(home);
    back->setEasingCurve(QEasingCurve::InElastic);
    group->addAnimation(out);
    group->addAnimation(back);
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void ArrivalPopup::resizeEvent(QResizeEvent* event) {
    BlurredBackdrop::resizeEvent(event);
    placeCard();
}

void ArrivalPopup::mouseReleaseEvent(QMouseEvent* event) {
    BlurredBackdrop::mouseReleaseEvent(event);
    // A cashier pressing the screen has seen the call: the next press (the
    // display's back arrow) must not be lost under the veil for seconds.
    hide();
    deleteLater();
}
