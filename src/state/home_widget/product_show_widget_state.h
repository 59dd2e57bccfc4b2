#pragma once

#include "helpers/json.h"
#include "model/contact_model.h"
#include "model/type_of_service_model.h"
#include "sale/line_dialog.h"
#include "state/home_widget/cart_line_widget_state.h"
#include "state/home_widget/reads/sales_reads.h"
#include "state/home_widget/sale/sale_line.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class SaleSession;
class Settings;

// The cart panel's state: the type-of-service chips, the customer search and
// quick add, and the edits of the sale's lines, made through the sale
// session; it reports the sum of the line totals when it changes.
//
// Each line has a display state of its own (CartLineWidgetState), kept beside the
// session's lines in the same order: an inserted line gets one, a removed
// line's goes.
class ProductShowWidgetState : public QObject {
    Q_OBJECT
public:
    struct Collaborators {
        std::shared_ptr<SalesReads> reads; // the controllers when empty
        Settings* settings = nullptr;      // the settings store of the process
    };

    // `session` must outlive this state; its stored type of service and
    // customer are the ones the panel starts from.
    ProductShowWidgetState(SaleSession& session, Collaborators with, QObject* parent = nullptr);

    // The default customer and the types of service, not awaited.
    void start();

    // --- Types of service
    const std::vector<TypeOfService>& typesOfService() const { return m_types; }
    std::optional<size_t> selectedService() const { return m_selectedService; }
    QCoro::Task<void> fetchTypesOfService();
    void loadSelectedService();
    void selectService(size_t index);

    // --- Customers
    const std::vector<Contact>& contacts() const { return m_contacts; }
    bool showAddContact() const { return m_showAddContact; }
    // The name the customer field shows.
    const std::string& contactName() const { return m_contactName; }
    QCoro::Task<void> fetchDefaultContacts(long long contactId);
    // The suggestions for the field's text (none for an empty text).
    QCoro::Task<std::vector<Contact>> searchContacts(std::string text);
    void chooseContact(const Contact& contact);
    // The "Add" button with the Name and Mobile fields' texts.
    QCoro::Task<void> quickAdd(std::string name, std::string mobile);

    // --- Lines, by their position in the cart
    const std::vector<SaleLine>& cart() const;
    // Brings the display states in step with the lines.
    void syncLines();
    const std::vector<std::shared_ptr<CartLineWidgetState>>& lines() const { return m_lines; }
    // The line's position now; none once it is deleted.
    std::optional<size_t> positionOf(const CartLineWidgetState* line) const;

    // The price the line shows: its "price", else the variation's price.
    double shownPrice(size_t position) const;
    void minus(size_t position);
    void plus(size_t position);
    // Enter in the quantity field: a number above 0 counts, anything else not.
    void submitQuantity(size_t position, const std::string& text);
    // Focus leaving the price field: the text's number, else the price shown.
    void commitPrice(size_t position, const std::string& text);
    // The unit the line shows in its unit list; a unit chosen this way is
    // written into the line without recomputing.
    std::optional<size_t> unitShown(size_t position);
    void chooseUnit(size_t position, size_t unitIndex);
    void remove(size_t position);
    LineDialog openDialog(size_t position) const;
    void submitDialog(size_t position, const LineDialog& dialog);

    double totalPrice() const { return m_totalPrice; }
    // Recomputes the sum; reports it only when it changed.
    void calculateTotalPrice();

signals:
    void servicesChanged();
    void contactsChanged();
    void contactNameChanged(const QString& name);
    void linesChanged();
    void lineChanged(int position);
    // To the payment pane.
    void totalPriceChanged(double total);
    void contactSelected(long long contactId);
    void serviceSelected(const QString& serviceId);

private:
    Settings& settings() const;

    SaleSession& m_session;
    std::shared_ptr<SalesReads> m_reads;
    Settings* m_settings;
    std::optional<std::string> m_initialServiceId;
    long long m_contactId;

    std::vector<TypeOfService> m_types;
    std::optional<size_t> m_selectedService;
    std::vector<Contact> m_contacts;
    bool m_showAddContact = false;
    unsigned long long m_contactSearchSerial = 0;
    std::string m_contactName;
    std::vector<std::shared_ptr<CartLineWidgetState>> m_lines;
    double m_totalPrice = 0;
};
