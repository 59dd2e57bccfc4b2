#pragma once

#include "helpers/json.h"
#include "state/home_widget/product_show_widget_state.h"

#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <string>

class CartLineWidget;
class SaleSession;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QVBoxLayout;

// The cart panel: type-of-service chips, the customer field with its
// suggestions and quick add, and the cart's lines, newest on top.
class ProductShowWidget : public QWidget {
    Q_OBJECT
public:
    ProductShowWidget(SaleSession& session, std::shared_ptr<SalesReads> reads, QWidget* parent = nullptr);

    ProductShowWidgetState& state() const { return *m_state; }
    // The lines' widgets in cart order.
    CartLineWidget* lineWidget(size_t position) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Takes the suggestion in that row as the sale's customer.
    void pickSuggestion(int row);
    void rebuildChips();
    void rebuildLines();
    void refreshContacts();
    void openLineDialog(const CartLineWidgetState* line);

    ProductShowWidgetState* m_state;
    QHBoxLayout* m_chips;
    QWidget* m_chipRow;
    QLineEdit* m_customer;
    QListWidget* m_suggestions;
    QWidget* m_addBox;
    QLineEdit* m_newName;
    QLineEdit* m_newMobile;
    QLabel* m_empty;
    QVBoxLayout* m_lines;
    std::map<const CartLineWidgetState*, CartLineWidget*> m_lineWidgets;
};
