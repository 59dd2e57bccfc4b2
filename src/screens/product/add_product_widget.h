#pragma once

#include <QWidget>

class AddProductWidgetState;
class ProductForm;

// The back office's product form as a screen of its own, under the top bar.
class AddProductWidget : public QWidget {
    Q_OBJECT
public:
    explicit AddProductWidget(QWidget* parent = nullptr);

    AddProductWidgetState* state() const { return m_state; }
    ProductForm* form() const { return m_form; }

    static void registerRoute();

private:
    AddProductWidgetState* m_state;
    ProductForm* m_form;
};
