/*
 * Extends the reference tab with the terminal's chosen location, the default invoice number and
 * the deletion of stored sales. The chosen location lives both in the settings and as the list's
 * selected id; applyCards brings the two together after a reading, and tapCard changes both on a
 * tap. Deletion comes in two steps for the caller: deleteSalesQuestion counts and words the
 * question, and deleteAllSales empties the tables without asking again.
 */
#include "state/load_backend_widget/business_locations_api_widget_state.h"

#include "database/stores.h"
#include "database/table_delete_service.h"
#include "helpers/json.h"
#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "state/load_backend_widget/tab_kinds/reference_tab_kinds.h"

#include <algorithm>

BusinessLocationsApiWidgetState::BusinessLocationsApiWidgetState(Settings* settings, QObject* parent)
    : ReferenceApiWidgetState(ReferenceTabKinds::businessLocations, settings, parent) {}

// The base class starts first. An exception from reading the setting is logged and leaves the text
// as it was, so the tab still opens; a missing setting gives an empty text.
void BusinessLocationsApiWidgetState::start() {
    ReferenceApiWidgetState::start();
    try {
        m_invoiceNumber =
            QString::fromStdString(settings().getString(SettingsKeys::defaultInvoiceNumber).value_or(""));
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error loading the default invoice number: ") + e.what());
    }
}

void BusinessLocationsApiWidgetState::applyCards(std::vector<Card> cards) {
    // Settled with the list, so a reading that a left tab drops never
    // reaches the setting.
    std::optional<long long> selected;
    try {
        selected = settings().getInt(SettingsKeys::selectedLocationId);
        // A card's id and the selection are both optional, and two empty optionals compare equal.
        // A card without an id would thus match an unset selection, which is why the condition
        // below tests for an unset selection separately.
        const bool listed =
            std::any_of(cards.begin(), cards.end(), [&](const Card& c) { return c.id == selected; });
        // With 5 stored and cards 3 and 8, the choice moves to 3 and is written back; with cards 3
        // and 5 it stays 5. An empty list changes nothing, so a reading without records does not
        // lose the stored location.
        if (!cards.empty() && (!selected || !listed) && cards.front().id) {
            selected = cards.front().id;
            settings().setInt(SettingsKeys::selectedLocationId, *selected);
        }
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error loading business locations: ") + e.what());
    }
    // The cards are moved away here, so whatever is read from them has to come before this line.
    ReferenceApiWidgetState::applyCards(std::move(cards));
    setSelectedId(selected);
}

// The setting is written before the shown selection, so if the write throws, the list still shows
// the earlier choice.
void BusinessLocationsApiWidgetState::tapCard(long long id) {
    if (selectedId() == id) {
        settings().remove(SettingsKeys::selectedLocationId);
        setSelectedId(std::nullopt);
        Log::line("✅ Location unselected");
        return;
    }
    settings().setInt(SettingsKeys::selectedLocationId, id);
    setSelectedId(id);
    Log::line("✅ Selected Location ID: " + std::to_string(id));
}

ScreenOutcome BusinessLocationsApiWidgetState::saveInvoiceNumber() {
    // Clearing the field and saving leaves the earlier stored number in place and gives no
    // message. A text of blanks is not empty and is stored.
    if (m_invoiceNumber.isEmpty())
        return ScreenOutcome::done();
    settings().setString(SettingsKeys::defaultInvoiceNumber, m_invoiceNumber.toStdString());
    return ScreenOutcome::message("Default invoice number saved!", MessageKind::success);
}

QCoro::Task<ScreenOutcome> BusinessLocationsApiWidgetState::deleteAllSales() {
    return deleteSales(QPointer(this));
}

QCoro::Task<ScreenOutcome>
BusinessLocationsApiWidgetState::deleteSales(QPointer<BusinessLocationsApiWidgetState> self) {
    if (self)
        self->setLoading(true);
    std::optional<std::string> stop;
    try {
        // The store is chosen once for all three tables.
        TableDeleteService& service = Stores::tableDeleteService();
        // The sales themselves go last: if product_sell or payments cannot be emptied, the loop
        // stops with the rows of sells still there.
        for (const char* table : {"product_sell", "payments", "sells"}) {
            const TableDeletion deletion = co_await service.emptyTable(table);
            if (!deletion.emptied()) {
                const std::string line = std::string("❌ Failed to delete from ") + table + ".";
                Log::line(line);
                // The text is kept instead of returned at once, so the loading state is turned off
                // below on this path too. A status without a "message" adds nothing after the
                // failure line.
                stop = line + " " + deletion.status.value("message", "");
                break;
            }
            Log::line(std::string("✅ All records deleted from ") + table + ".");
        }
    } catch (const std::exception& e) {
        const std::string line = "❌ Error deleting sales-related tables: " + JsonUtil::exceptionText(e);
        Log::line(line);
        stop = line;
    }
    if (self)
        self->setLoading(false);
    if (stop)
        co_return ScreenOutcome::message(*stop, MessageKind::error);
    co_return ScreenOutcome::done();
}

// When counting fails, the text stays empty and failure is set, so the caller has to look at
// failure before it shows the question.
QCoro::Task<BusinessLocationsApiWidgetState::DeleteSalesQuestion>
BusinessLocationsApiWidgetState::deleteSalesQuestion() {
    DeleteSalesQuestion question;
    try {
        const StoredSalesCount count = co_await Stores::tableDeleteService().countSales();
        question.text = deleteSalesText(count);
    } catch (const std::exception& e) {
        const std::string line = std::string("❌ The sales could not be counted, so none are deleted: ") +
                                 e.what();
        Log::line(line);
        question.failure = ScreenOutcome::message(line, MessageKind::error);
    }
    co_return question;
}

// For 3 sales of which 1 is not synchronised the text says "3 sales." and then "1 sale is not
// synchronised", with "it" and "it is" further on. The comfort that the sales are on the back
// office appears when none is unsynchronised and there is at least one sale; for 0 sales the first
// sentence stands alone.
std::string BusinessLocationsApiWidgetState::deleteSalesText(const StoredSalesCount& count) {
    const auto sales = [](long long n) { return std::to_string(n) + (n == 1 ? " sale" : " sales"); };
    std::string text = "This deletes every stored sale with its lines and payments (the tables sells, "
                       "product_sell and payments): " +
                       sales(count.sales) + ".";
    if (count.unsynchronised > 0)
        text += "\n" + sales(count.unsynchronised) + (count.unsynchronised == 1 ? " is" : " are") +
                " not synchronised: the back office does not have " +
                (count.unsynchronised == 1 ? "it" : "them") + ", and " +
                (count.unsynchronised == 1 ? "it is" : "they are") + " lost for good.";
    else if (count.sales > 0)
        text += count.sales == 1 ? "\nIt is on the back office." : "\nAll of them are on the back office.";
    return text;
}
