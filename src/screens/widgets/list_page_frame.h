#pragma once

#include <QString>

class QPushButton;
class QVBoxLayout;
class QWidget;

// The frame the back office's paged lists share: the top bar over a padded
// body, and the round "+" button under the table.
namespace ListPageFrame {

// Lays the top bar into `page` and returns the body beneath it.
QVBoxLayout* bodyUnderTopBar(QWidget* page);
// The round "+" in the primary colour; the caller places and connects it.
QPushButton* addButton(QWidget* page, const QString& objectName, const QString& toolTip);

} // namespace ListPageFrame
