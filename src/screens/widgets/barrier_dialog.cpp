/*
 * Stretches a frameless, translucent dialog over its parent's window at each show and paints the
 * dim layer itself, while the centred panel holds the content. A press is tested against the
 * panel's rectangle, which shares the dialog's coordinates.
 */
#include "screens/widgets/barrier_dialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>

BarrierDialog::BarrierDialog(QWidget* parent, double widthFraction, bool dismissible)
    : QDialog(parent), m_widthFraction(widthFraction), m_dismissible(dismissible) {
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    m_panel = new QFrame(this);
    m_panel->setObjectName("Panel");
    m_panel->setStyleSheet("#Panel { background: white; border-radius: 12px; }");
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_panel, 0, 0, Qt::AlignCenter);
}

// The geometry is in screen coordinates because a dialog is a window of its own. The panel's share
// is taken from the new width, so it comes second: 0.4 of 1000 gives 400. Without a parent the
// dialog keeps its own size.
void BarrierDialog::cover() {
    QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    if (window)
        setGeometry(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
    if (m_widthFraction > 0)
        m_panel->setFixedWidth(int(width() * m_widthFraction));
}

void BarrierDialog::showEvent(QShowEvent* event) {
    cover();
    QDialog::showEvent(event);
}

void BarrierDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 90));
}

void BarrierDialog::mousePressEvent(QMouseEvent* event) {
    if (m_dismissible && !m_panel->geometry().contains(event->position().toPoint())) {
        emit barrierTapped();
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}
