#pragma once

#include <QWidget>

#include <memory>
#include <optional>

class CartLineWidgetState;
class ProductShowWidgetState;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// One cart line's card: name (opens the line dialog), price or discounted
// price, unit, minus, quantity, plus and delete. It follows its own line
// wherever deletes move it, asking the panel for the line's position at
// every action.
class CartLineWidget : public QWidget {
    Q_OBJECT
public:
    CartLineWidget(ProductShowWidgetState& panel, std::shared_ptr<CartLineWidgetState> line,
                   QWidget* parent = nullptr);

    const CartLineWidgetState* line() const { return m_line.get(); }
    // Shows the line's values again (its texts but a price being typed).
    void refresh();

signals:
    void nameTapped(const CartLineWidgetState* line);

private:
    void refreshUnits();
    void setPriceText(const QString& text, double price);

    ProductShowWidgetState& m_panel;
    std::shared_ptr<CartLineWidgetState> m_line;
    QLabel* m_message;
    QWidget* m_card;
    QPushButton* m_name;
    QLineEdit* m_price;
    QLabel* m_struck;
    QLabel* m_discounted;
    QLabel* m_description;
    QLabel* m_warning;
    QComboBox* m_unit;
    QWidget* m_unitBox;
    QPushButton* m_minus;
    QLineEdit* m_quantity;
    QPushButton* m_plus;
    QPushButton* m_delete;
    bool m_fillingUnits = false;
    // The price the field's text was last written for: the field keeps its
    // text ("15.00" after a unit choice) until the line's price changes.
    std::optional<double> m_priceTextFor;
};
