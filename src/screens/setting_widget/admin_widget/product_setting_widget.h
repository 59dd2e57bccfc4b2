#pragma once

#include <QWidget>

// "Product Settings": search method, search on Enter, addition method and two
// print options; each change is written at once.
class ProductSettingWidget : public QWidget {
    Q_OBJECT
public:
    explicit ProductSettingWidget(QWidget* parent = nullptr);
};
