#pragma once

#include <QWidget>

#include <map>
#include <memory>

class AddPurchaseScreenState;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

// The purchase entry. Object names: "Supplier", "Add New Supplier" (the
// "+"), "Reference No", "Purchase Date", "Status", "Business Location",
// "Search products", "Suggestions", "Lines" (per line "Qty <key>", "Unit
// Price <key>", "Selling Price <key>", "Delete <key>", the key counting lines
// from 1 as they are added), "Amount", "Paid on", "Payment Method",
// "TotalItems", "DueAmount", "SAVE PURCHASE"; the supplier dialog
// "AddSupplierDialog" with "Supplier Name*", "Business Name", "Mobile
// Number*", "Cancel", "Save".
class AddPurchaseScreen : public QWidget {
    Q_OBJECT
public:
    explicit AddPurchaseScreen(QWidget* parent = nullptr);
    ~AddPurchaseScreen() override;

    AddPurchaseScreenState* state() const { return m_state; }

    static void registerRoute();

private:
    struct LineCells {
        QLineEdit* quantity;
        QLineEdit* unitPrice;
        QLineEdit* sellingPrice;
    };

    void showSuppliers();
    void showFieldErrors();
    void showLocations();
    void showPaymentMethods();
    void showDates();
    void showSuggestions();
    void addLineRow(long long key);
    void refreshLine(long long key);
    void removeLineRow(long long key);
    void showTotals();
    void showSupplierDialog();

    AddPurchaseScreenState* m_state;
    QComboBox* m_supplier;
    QLineEdit* m_reference;
    QPushButton* m_purchaseDate;
    QComboBox* m_status;
    QComboBox* m_location;
    QLineEdit* m_search;
    QListWidget* m_suggestions;
    QTableWidget* m_lines;
    QLineEdit* m_amount;
    QLabel* m_amountError;
    QPushButton* m_paidOn;
    QComboBox* m_paymentMethod;
    QLabel* m_totalItems;
    QLabel* m_dueAmount;
    QPushButton* m_save;
    std::map<long long, LineCells> m_cells;
};
