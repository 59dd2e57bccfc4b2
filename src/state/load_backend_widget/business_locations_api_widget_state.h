#pragma once

#include "database/table_delete_service.h"
#include "state/load_backend_widget/reference_api_widget_state.h"

#include <QString>

#include <optional>
#include <string>

class ShellEvents;

// The business-locations tab's state: the reference tab's, plus the
// terminal's business location (settled after every reading of the list),
// the default invoice number and "Delete Sales".
class BusinessLocationsApiWidgetState : public ReferenceApiWidgetState {
    Q_OBJECT
public:
    explicit BusinessLocationsApiWidgetState(Settings* settings = nullptr, QObject* parent = nullptr);

    // Also fills the invoice-number text from the setting.
    void start() override;
    const QString& invoiceNumber() const { return m_invoiceNumber; }
    void setInvoiceNumber(const QString& text) { m_invoiceNumber = text; }

    // Chooses the tapped location, or drops the choice when it was the chosen one.
    void tapCard(long long id) override;
    // "Save": stores the field's text as typed; an empty field stores nothing.
    ScreenOutcome saveInvoiceNumber();
    // "Delete Sales": empties product_sell, payments and sells in that order.
    // A table with nothing in it counts as emptied; a real failure stops at
    // that table and comes back as an error message (the sales are then
    // half deleted).
    QCoro::Task<ScreenOutcome> deleteAllSales();

    // What "Delete Sales" asks, behind the delete-data password, before
    // anything goes: what is deleted, how many sales and how many of them
    // the back office does not have. When the store cannot count them, an
    // error outcome instead (then nothing is asked or deleted).
    struct DeleteSalesQuestion {
        std::string text;
        std::optional<ScreenOutcome> failure;
    };
    static QCoro::Task<DeleteSalesQuestion> deleteSalesQuestion();
    static std::string deleteSalesText(const StoredSalesCount& count);
    static constexpr const char* deleteSalesTitle = "Delete Sales";

protected:
    void applyCards(std::vector<Card> cards) override;

private:
    static QCoro::Task<ScreenOutcome> deleteSales(QPointer<BusinessLocationsApiWidgetState> self);

    QString m_invoiceNumber;
};
