#pragma once

#include "model/product_model.h"
#include "model/unit_model.h"
#include "model/variation_entry.h"
#include "model/variation_model.h"
#include "state/home_widget/reads/sales_reads.h"

#include <QObject>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// What one cart line's display shows, loaded once for the life of the line:
// its variation, its product and the product's units. It belongs to the
// line, not to a position, so deleting another line leaves it as it is.
class CartLineWidgetState : public QObject {
    Q_OBJECT
public:
    enum class Status {
        loading,
        hidden,      // the line's variation id reads "null"
        failed,      // the variation could not be loaded: errorText()
        notSellable, // the product is not sold here (inactive, or not at this location)
        ready
    };

    CartLineWidgetState(std::shared_ptr<SalesReads> reads, std::string variationIdText, bool unitsShown,
                        QObject* parent = nullptr);

    // Starts the load (not awaited); `read` is what a read for this very
    // variation just gave (see SaleSession::insertedEntry), shown instead.
    void start(const std::optional<VariationEntry>& read = std::nullopt);
    // Whether lines show their units, read now.
    static bool unitsShownNow();

    Status status() const { return m_status; }
    const std::string& errorText() const { return m_error; }
    const std::optional<VariationModel>& variation() const { return m_variation; }
    const std::optional<ProductModel>& product() const { return m_product; }
    const std::vector<UnitModel>& units() const { return m_units; }
    // The product's unit, none when it has none.
    std::optional<long long> productUnitId() const;

    // "Product - Variation" for a variable product, else the product's name;
    // the variation's name when the product is not sold here.
    std::string name() const;
    // The variation's selling price read as a number, 0 when none.
    double basePrice() const;

signals:
    void changed();

private:
    QCoro::Task<void> load();
    void show(const VariationEntry& entry);

    std::shared_ptr<SalesReads> m_reads;
    std::string m_variationIdText;
    bool m_unitsShown;
    Status m_status = Status::loading;
    std::string m_error;
    std::optional<VariationModel> m_variation;
    std::optional<ProductModel> m_product;
    std::vector<UnitModel> m_units;
};
