#pragma once

#include "controller/product_controller.h"
#include "helpers/json.h"
#include "model/product_model.h"
#include "shell/screen_outcome.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The opening-stock screen's state: the location's products with a search,
// and the popup that edits one product's opening stock on the back office.
class StockScreenState : public QObject {
    Q_OBJECT
public:
    // One row of the popup, as its four fields hold it.
    struct Row {
        std::string quantity;
        std::string unitCost;
        std::string expDate;
        std::string note;
        Json purchaseLineId; // null for a row added in the popup
        // Why the last save refused the field; none when it passed.
        std::optional<std::string> quantityError;
        std::optional<std::string> unitCostError;
    };

    explicit StockScreenState(QObject* parent = nullptr);

    // Shows the first five products; done when they are read and a text
    // typed meanwhile is searched.
    QCoro::Task<void> fetchProducts();
    // Asks the store for the first five products whose name or SKU holds the
    // text; done when they are shown (or a later text overtook them). A text
    // that matches exactly one product opens its popup, unless a popup is
    // being opened or is shown.
    QCoro::Task<void> filterProducts(const std::string& text);
    // The "Add Stock" button.
    QCoro::Task<ScreenOutcome> openStockPopup(ProductModel product);
    // The widget closed the popup (saved, cancelled or clicked away).
    void popupClosed();
    void addNewEntry();
    // The expiry date picker for a row; a cancel leaves the cell.
    QCoro::Task<void> pickExpiryDate(int row);
    // Refuses, field by field, a quantity or unit cost that is no number,
    // negative or above the ceiling, and an empty quantity on a line the
    // server holds (it would overwrite that stock with 0).
    QCoro::Task<ScreenOutcome> saveChanges();

    // The text a quantity from the server shows as: a text as it stands, a
    // number by its kind, null (or absent) empty.
    static std::string quantityText(const Json& quantity);

    const std::vector<ProductModel>& shownProducts() const { return m_shown; }
    const std::vector<Json>& stockLines() const { return m_lines; }
    bool isLoading() const { return m_loading; }
    // The first cards are read (text typed before is searched then).
    bool searchReady() const { return m_ready; }
    bool isSaving() const { return m_saving; }
    bool popupBusy() const { return m_popupBusy; }
    std::vector<Row>& rows() { return m_rows; }
    long long popupProductId() const { return m_productId; }
    long long popupVariationId() const { return m_variationId; }
    const std::optional<ScreenOutcome>& told() const { return m_told; }

signals:
    void loadingChanged(bool loading);
    void shownProductsChanged();
    // The popup's rows are ready: the widget shows it.
    void popupReady();
    void rowsChanged();
    void savingChanged(bool saving);
    // Saved: the popup closes.
    void popupSaved();
    // The search's automatic opening has something to tell (told()).
    void toldChanged();

private:
    static QCoro::Task<void> loadProducts(QPointer<StockScreenState> self, ProductController* products);
    static QCoro::Task<void> search(QPointer<StockScreenState> self, ProductController* products,
                                    std::string text, unsigned long long serial);
    static QCoro::Task<ScreenOutcome> open(QPointer<StockScreenState> self, ProductController* products,
                                           ProductModel product);
    static QCoro::Task<void> autoOpen(QPointer<StockScreenState> self, ProductModel product);
    static QCoro::Task<ScreenOutcome> save(QPointer<StockScreenState> self, long long productId, Json stocks);
    void setLoading(bool loading);
    void setSaving(bool saving);

    ProductController m_productController;
    bool m_ready = false;
    // Searches asked so far; an answer to an older one is dropped.
    unsigned long long m_searches = 0;
    std::optional<std::string> m_pendingFilter;
    std::vector<ProductModel> m_shown;
    std::vector<Json> m_lines;
    std::vector<Row> m_rows;
    long long m_productId = 0;
    long long m_variationId = 0;
    long long m_locationId = 0;
    bool m_loading = false;
    bool m_saving = false;
    bool m_popupBusy = false;
    std::optional<ScreenOutcome> m_told;
};
