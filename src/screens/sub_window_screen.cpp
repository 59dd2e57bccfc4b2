#include "screens/sub_window_screen.h"

#include <QLabel>
#include <QVBoxLayout>

SubWindowScreen::SubWindowScreen(QWidget* parent) : QWidget(parent) {
    setObjectName("SubWindowScreen");
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(tr("Quorbel POS"), this);
    QFont f = text->font();
    f.setPixelSize(32);
    f.setBold(true);
    text->setFont(f);
    layout->addWidget(text, 0, Qt::AlignCenter);
}
