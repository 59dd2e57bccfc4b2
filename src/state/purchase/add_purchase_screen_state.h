#pragma once

#include "helpers/date_time.h"
#include "helpers/json.h"
#include "model/business_location_model.h"
#include "model/contact_model.h"
#include "model/payment_method_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>
#include <string>
#include <vector>

class DateTimePicker;
class ShellEvents;

// One suggestion of the product search: one variation of a product.
struct PurchaseSuggestion {
    long long productId = 0;
    long long variationId = 0;
    std::string name;
    std::string sku;
    std::optional<double> stock; // none: the variation has no stock entry
    long long quantity = 1;
    double unitPrice = 0;
    double sellingPrice = 0;

    // The numbers as they are, not rounded: "QR 10.0 • SKU1", "Stock: 5.0".
    std::string subtitle() const;
    std::string stockText() const;
};

// One purchase line; key stays the line's own while lines come and go.
struct PurchaseLine {
    long long key = 0;
    long long productId = 0;
    long long variationId = 0;
    std::string name;
    long long quantity = 1;
    std::optional<double> unitPrice;
    double sellingPrice = 0;
    // The cells' texts as last typed (none: as the line wrote them), checked
    // on save, and the reasons they were refused.
    std::optional<std::string> typedQuantity;
    std::optional<std::string> typedUnitPrice;
    std::optional<std::string> typedSellingPrice;
    std::optional<std::string> quantityError;
    std::optional<std::string> unitPriceError;
    std::optional<std::string> sellingPriceError;
};

// The purchase entry: supplier, reference, dates, status, location, the
// product lines with their net total, the payment, and the save.
class AddPurchaseScreenState : public QObject {
    Q_OBJECT
public:
    static const std::vector<std::string>& statuses(); // "Pending", "Received", "Cancelled"

    // shell, picker: the installed ones when null.
    explicit AddPurchaseScreenState(ShellEvents* shell = nullptr, DateTimePicker* picker = nullptr,
                                    QObject* parent = nullptr);

    // Starts the supplier, location and payment-method loads.
    void open();
    QCoro::Task<void> fetchSuppliers();
    QCoro::Task<void> _loadBusinessLocations();
    QCoro::Task<void> _loadPaymentMethods();

    const std::vector<Contact>& suppliers() const { return m_suppliers; }
    static std::string supplierEntry(const Contact& supplier);
    const std::optional<Contact>& chosenSupplier() const { return m_chosenSupplier; }
    void chooseSupplier(std::optional<Contact> supplier) { m_chosenSupplier = std::move(supplier); }

    std::string referenceNumber;
    const DateTime& purchaseDate() const { return m_purchaseDate; }
    const DateTime& paidOnDate() const { return m_paidOn; }
    // Asks for a date from the picker; a picked one is taken at midnight.
    QCoro::Task<void> pickPurchaseDate();
    QCoro::Task<void> pickPaidOnDate();

    const std::optional<std::string>& status() const { return m_status; }
    void setStatus(std::optional<std::string> status) { m_status = std::move(status); }

    const std::vector<BusinessLocation>& locations() const { return m_locations; }
    const std::optional<long long>& chosenLocationId() const { return m_chosenLocationId; }
    // Only while none is chosen; also becomes the terminal's location.
    void chooseLocation(long long id);

    const std::vector<PaymentMethod>& paymentMethods() const { return m_paymentMethods; }
    const std::optional<long long>& chosenPaymentMethodId() const { return m_chosenPaymentMethodId; }
    void choosePaymentMethod(std::optional<long long> id) { m_chosenPaymentMethodId = id; }

    // The amount field: typed text, replaced by the net total after every
    // change of the lines.
    const std::string& amountText() const { return m_amountText; }
    void setAmountText(const std::string& text);
    double amountPaid() const;
    std::string dueAmountText() const;
    std::string totalItemsText() const;

    // --- products ------------------------------------------------------------
    // Every change of the search text; three characters or more ask the server.
    QCoro::Task<void> searchProducts(std::string text);
    const std::string& searchText() const { return m_searchText; }
    const std::vector<PurchaseSuggestion>& suggestions() const { return m_suggestions; }
    bool showsSuggestions() const { return m_showSuggestions; }
    void addProductToTable(const PurchaseSuggestion& suggestion);
    // The server's answer as suggestions, in the answer's order.
    static std::vector<PurchaseSuggestion> suggestionsOf(const Json& answer);

    const std::vector<PurchaseLine>& lines() const { return m_lines; }
    const PurchaseLine* line(long long key) const;
    // A cell's typing; the cell's own text is left as typed.
    void editQuantity(long long key, const std::string& text);
    void editUnitPrice(long long key, const std::string& text);
    void editSellingPrice(long long key, const std::string& text);
    void removeLine(long long key);
    double netTotal() const { return m_netTotal; }
    void recalculateNetTotal();

    // --- supplier dialog -------------------------------------------------------
    std::string supplierName;
    std::string supplierBusinessName;
    std::string supplierMobile;
    // "Save": true when the dialog closes. Ignored while a save runs.
    QCoro::Task<bool> saveSupplier();

    // --- save ------------------------------------------------------------------
    // The first failing check's message, none when all pass.
    std::optional<std::string> firstFailedCheck() const;
    // Checks the typed amounts and quantities and marks the refused ones
    // (the lines' errors and amountError); true when all can be sent.
    bool checkTypedFields();
    const std::optional<std::string>& amountError() const { return m_amountError; }
    Json purchaseBody() const;
    // "SAVE PURCHASE"; ignored while a save runs.
    QCoro::Task<void> _submitPurchase();
    bool isSaving() const { return m_saving; }

signals:
    void suppliersChanged();
    void locationsChanged();
    void paymentMethodsChanged();
    void datesChanged();
    void suggestionsChanged();
    // A line's texts are written anew: it is new, or its quantity was raised.
    void lineAdded(long long key);
    void lineRefreshed(long long key);
    void lineRemoved(long long key);
    void searchCleared();
    // The net total replaced the amount field's text.
    void amountReplaced();
    void totalsChanged();
    void savingChanged(bool saving);
    void fieldErrorsChanged();

private:
    ShellEvents& shell() const;
    PurchaseLine* findLine(long long key);

    ShellEvents* m_shell;
    DateTimePicker* m_picker;
    std::vector<Contact> m_suppliers;
    std::optional<Contact> m_chosenSupplier;
    DateTime m_purchaseDate;
    DateTime m_paidOn;
    std::optional<std::string> m_status;
    std::vector<BusinessLocation> m_locations;
    std::optional<long long> m_chosenLocationId;
    std::vector<PaymentMethod> m_paymentMethods;
    std::optional<long long> m_chosenPaymentMethodId;
    std::string m_amountText;
    std::optional<std::string> m_amountError;
    std::string m_searchText;
    long long m_searchSerial = 0;
    std::vector<PurchaseSuggestion> m_suggestions;
    bool m_showSuggestions = false;
    std::vector<PurchaseLine> m_lines;
    long long m_nextKey = 1;
    double m_netTotal = 0;
    bool m_supplierSaving = false;
    bool m_saving = false;
};
