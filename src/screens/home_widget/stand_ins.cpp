#include "screens/home_widget/stand_ins.h"

TopBarWidget::TopBarWidget(QWidget* parent) : QLabel(parent) {
    setObjectName("TopBarWidget");
    setMinimumHeight(48);
    setStyleSheet("background-color: #05549B; color: white; padding-left: 12px;");
    setText(QStringLiteral("QuorbelPOS"));
}
