/*
 * Builds a 56-pixel band in the primary colour, with its title held at the left by a trailing
 * stretch.
 */
#include "screens/load_backend_widget/top_bar_stand_in.h"

#include "screens/widgets/button_style.h"

#include <QHBoxLayout>
#include <QLabel>

TopBarStandIn::TopBarStandIn(const QString& title, QWidget* parent) : QFrame(parent) {
    setObjectName("TopBar");
    setFixedHeight(56);
    // QLabel is a QFrame too; the object name keeps this background rule off it.
    setStyleSheet("QFrame#TopBar { background-color: " + ButtonStyle::primaryColor().name() +
                  "; } QLabel { color: white; font-weight: bold; font-size: 18px; }");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(new QLabel(title, this));
    layout->addStretch();
}
