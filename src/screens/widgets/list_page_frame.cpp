/*
 * Builds the parts that list pages share: a column with the top bar over a padded body, and a
 * round add button. The page becomes the parent of the widgets made here.
 */
#include "screens/widgets/list_page_frame.h"

#include "screens/home_widget/top_bar_widget.h"
#include "screens/widgets/button_style.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace ListPageFrame {

QVBoxLayout* bodyUnderTopBar(QWidget* page) {
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    auto* bar = new TopBarWidget(page);
    bar->setFixedHeight(80);
    column->addWidget(bar);
    auto* body = new QVBoxLayout();
    body->setContentsMargins(16, 16, 16, 16);
    // The bar's height is fixed, so the stretch hands the body all the remaining height.
    column->addLayout(body, 1);
    return body;
}

QPushButton* addButton(QWidget* page, const QString& objectName, const QString& toolTip) {
    auto* add = new QPushButton(QStringLiteral("+"), page);
    add->setObjectName(objectName);
    add->setToolTip(toolTip);
    add->setFixedSize(56, 56);
    // A radius of 28 is half the fixed size of 56, which makes the button a circle.
    add->setStyleSheet(QStringLiteral("QPushButton { border-radius: 28px; background: %1; color: white; "
                                      "font-size: 24px; }")
                           .arg(ButtonStyle::primaryColor().name()));
    return add;
}

} // namespace ListPageFrame
