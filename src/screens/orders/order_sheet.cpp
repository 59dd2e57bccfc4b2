/*
 * Covers a window with a modal dialog whose bottom part is a panel holding the caller's content
 * and buttons. Showing it blurs the host and then takes a picture of the window, which paintEvent
 * draws under a dark tint. Hiding or destroying the sheet takes the blur away again.
 */
#include "screens/orders/order_sheet.h"

#include <QGraphicsBlurEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

OrderSheet::OrderSheet(QWidget* content, QWidget* buttonRow, QWidget* host)
    : QDialog(host ? host->window() : nullptr, Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName("OrderSheet");
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addStretch(1);
    m_panel = new QWidget(this);
    m_panel->setObjectName("SheetPanel");
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setStyleSheet("#SheetPanel { background: white; border-top-left-radius: 16px; "
                           "border-top-right-radius: 16px; }");
    m_panel->setFixedHeight(height);
    auto* column = new QVBoxLayout(m_panel);
    // Reparenting hands the content to the panel, so it is deleted with the sheet; the same goes
    // for the button row.
    content->setParent(m_panel);
    column->addWidget(content, 1);
    if (buttonRow) {
        buttonRow->setParent(m_panel);
        column->addWidget(buttonRow);
    }
    outer->addWidget(m_panel);
    m_host = host;
    if (QWidget* window = parentWidget())
        setGeometry(window->geometry());
}

OrderSheet::~OrderSheet() {
    // A hide during the base destructor no longer reaches this class's hideEvent, so the blur is
    // also removed here.
    unblur();
}

OrderSheet* OrderSheet::open(QWidget* host, QWidget* content, QWidget* buttonRow) {
    auto* sheet = new OrderSheet(content, buttonRow, host);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Qualified because the static open hides the base one. It returns at once, so the pointer
    // given back is good only until the sheet closes.
    sheet->QDialog::open();
    return sheet;
}

void OrderSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!m_backdrop.isNull())
        painter.drawPixmap(rect(), m_backdrop);
    painter.fillRect(rect(), QColor(0, 0, 0, 128));
}

void OrderSheet::mousePressEvent(QMouseEvent* event) {
    if (!m_panel->geometry().contains(event->position().toPoint()))
        reject();
    else
        QDialog::mousePressEvent(event);
}

// The screen beneath is drawn blurred while the sheet covers it (Qt draws
// no effect on a top-level window, so a screen shown alone stays sharp).
void OrderSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A host that already has an effect is left alone: m_blurred stays null, and unblur then
    // leaves that effect in place.
    if (m_host && !m_host->isWindow() && !m_host->graphicsEffect()) {
        auto* blur = new QGraphicsBlurEffect(m_host);
        blur->setBlurRadius(blurRadius);
        m_host->setGraphicsEffect(blur);
        m_blurred = m_host;
    }
    // Taken after the blur is set, so the picture holds the blurred screen.
    if (QWidget* window = parentWidget())
        m_backdrop = window->grab();
}

void OrderSheet::hideEvent(QHideEvent* event) {
    unblur();
    QDialog::hideEvent(event);
}

void OrderSheet::unblur() {
    if (m_blurred) {
        // Setting null deletes the blur effect; clearing the pointer makes a second call, such as
        // the destructor's after a hide, do nothing.
        m_blurred->setGraphicsEffect(nullptr);
        m_blurred = nullptr;
    }
}
