/*
 * Creates both panes in the initializer list, hands `windowId` on to the invoice pane, and lays
 * them out in one row. Equal stretch factors share the width: at 1000 pixels, margins and gap take
 * 64 and each pane gets 468.
 */
#include "screens/sub_window_screen.h"

#include "screens/sub_window/sub_window_left_screen.h"
#include "screens/sub_window/sub_window_right.h"

#include <QHBoxLayout>

SubWindowScreen::SubWindowScreen(int windowId, QWidget* parent)
    : QWidget(parent), m_slideshow(new SubWindowRight(this)),
      m_invoice(new SubWindowLeftScreen(windowId, this)) {
    setObjectName("SubWindowScreen");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(32);
    layout->addWidget(m_slideshow, 1);
    layout->addWidget(m_invoice, 1);
}
