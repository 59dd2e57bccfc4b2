#pragma once

#include "screens/load_backend_widget/reference_api_widget.h"

class AppInput;
class BusinessLocationsApiWidgetState;

// The business-locations tab: the reference tab's list (a tap chooses the
// terminal's location), "Delete Sales", and below the cards the default
// invoice number with its "Save".
class BusinessLocationsApiWidget : public ReferenceApiWidget {
    Q_OBJECT
public:
    explicit BusinessLocationsApiWidget(QWidget* parent = nullptr);

    BusinessLocationsApiWidgetState* locationsState() const { return m_locations; }
    AppButton* deleteSalesButton() const { return m_deleteSales; }
    AppInput* invoiceField() const { return m_invoiceField; }
    AppButton* saveButton() const { return m_save; }
    bool isShowingInvoiceSection() const;

signals:
    void deleteSalesFinished();

protected:
    void redraw() override;

private:
    BusinessLocationsApiWidget(QWidget* parent, BusinessLocationsApiWidgetState* state);
    QCoro::Task<void> _deleteAllSales();

    BusinessLocationsApiWidgetState* m_locations;
    AppButton* m_deleteSales;
    QWidget* m_invoiceSection;
    AppInput* m_invoiceField;
    AppButton* m_save;
};
