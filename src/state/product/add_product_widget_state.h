#pragma once

#include "helpers/json.h"
#include "shell/screen_outcome.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>
#include <string>
#include <vector>

class ShellEvents;

// One entry of a drop-down: the value it stands for and the text it shows.
struct ChoiceEntry {
    std::string id;
    std::string name;
    bool operator==(const ChoiceEntry&) const = default;
};

// The product form's state, shared by its two hosts: the back office's form
// screen and the sales screen's add-product dialog. Creates one "single"
// product on the back office, then copies it from there into the chosen
// store.
class AddProductWidgetState : public QObject {
    Q_OBJECT
public:
    enum class Host { screen, dialog };

    // The messages of a failed check, one per field that failed.
    struct FieldErrors {
        std::optional<std::string> name;
        std::optional<std::string> unit;
        std::optional<std::string> productType;
        std::optional<std::string> purchasePrice;
        std::optional<std::string> margin;
        std::optional<std::string> sellingPrice;
        bool any() const { return name || unit || productType || purchasePrice || margin || sellingPrice; }
        bool operator==(const FieldErrors&) const = default;
    };

    // shell: where messages and moves go (the installed one when null).
    explicit AddProductWidgetState(Host host, std::string initialSku = {}, ShellEvents* shell = nullptr,
                                   QObject* parent = nullptr);

    // Loads the four choice lists from the chosen store; a list that fails
    // stays empty. The dialog then ticks the first location.
    QCoro::Task<void> _fetchDropdownOptions();

    Host host() const { return m_host; }
    const std::vector<ChoiceEntry>& brands() const { return m_brands; }
    const std::vector<ChoiceEntry>& categories() const { return m_categories; }
    const std::vector<ChoiceEntry>& locations() const { return m_locations; }
    const std::vector<ChoiceEntry>& units() const { return m_units; }
    static const std::vector<ChoiceEntry>& productTypes();

    std::string name;
    std::string sku;
    std::optional<std::string> brandId;
    std::optional<std::string> categoryId;
    std::optional<std::string> unitId;

    const std::optional<std::string>& productType() const { return m_productType; }
    void setProductType(std::optional<std::string> type);
    // The price block is on screen only for a single product.
    bool showsPrices() const { return m_productType == "single"; }

    // Ticked location ids in tick order; a tap ticks or unticks one.
    const std::vector<std::string>& chosenLocations() const { return m_chosenLocations; }
    void toggleLocation(const std::string& id);
    // The chosen locations' names joined by ", ".
    std::string chosenLocationNames() const;

    // The four price texts. The edit calls are the user's typing: each
    // stores the text and runs its calculator, whose writes run none.
    const std::string& purchasePrice() const { return m_purchasePrice; }
    const std::string& purchasePriceIncTax() const { return m_purchasePriceIncTax; }
    const std::string& margin() const { return m_margin; }
    const std::string& sellingPrice() const { return m_sellingPrice; }
    void editPurchasePrice(const std::string& text);
    void editMargin(const std::string& text);
    void editSellingPrice(const std::string& text);

    FieldErrors check() const;
    const FieldErrors& fieldErrors() const { return m_errors; }
    Json productBody() const;

    // "Save Product": checks, sends, copies the new product into the store
    // and leaves the form. Ignored while a save runs.
    QCoro::Task<void> save();
    bool isSaving() const { return m_saving; }

    // Whether the user changed the form from what it opened with (the
    // dialog's own tick of the first location is no change).
    bool isEdited() const;

    // What the dialog does with a code a scanner sent while it is open.
    enum class Scan {
        handedOn, // the form is as it opened: the dialog closes unsaved and the sales screen takes the code
        refused,  // a save runs: the code is named on the message bar, to be scanned again
        kept,     // the user is filling the form in: the keys stay in it as typed
    };
    Scan scanArrived(const std::string& code);

    // The new product's id in the server's answer: an integer, or a text of
    // digits; anything else is none (the whole catalogue is then fetched).
    static std::optional<long long> productIdOf(const Json& answer);

signals:
    void choicesLoaded();
    void pricesChanged();
    void productTypeChanged();
    void locationsChanged();
    void fieldErrorsChanged();
    void savingChanged(bool saving);
    // The dialog twin saved its product and its dialog closes, back to
    // the sale it was opened from.
    void finished();

private:
    static QCoro::Task<void> runSave(QPointer<AddProductWidgetState> self, Host host, Json body,
                                     ShellEvents* shell);
    ShellEvents& shell() const;
    void setSaving(bool saving);
    void calculateMargin();
    void calculateDsp();

    Host m_host;
    ShellEvents* m_shell;
    std::vector<ChoiceEntry> m_brands;
    std::vector<ChoiceEntry> m_categories;
    std::vector<ChoiceEntry> m_locations;
    std::vector<ChoiceEntry> m_units;
    std::optional<std::string> m_productType;
    std::vector<std::string> m_chosenLocations;
    std::string m_purchasePrice;
    std::string m_purchasePriceIncTax;
    std::string m_margin;
    std::string m_sellingPrice;
    FieldErrors m_errors;
    bool m_saving = false;
    std::string m_initialSku;
    bool m_locationsTouched = false;
};
