/*
 * Reads one sale by its id, then the customer, waiter, table and product lines it refers to, and
 * turns them into display texts. The sale must come first because it holds the ids for the other
 * reads, which then run side by side and signal their own end. The lines are read more than once,
 * and a serial number lets only the newest read store its rows. The reads that change the object
 * hold a QPointer and test it after waiting, as the view may be closed meanwhile.
 */
#include "state/orders/view_order_state.h"

#include "controller/contact_controller.h"
#include "controller/product_controller.h"
#include "controller/sell_controller.h"
#include "controller/table_controller.h"
#include "controller/waiter_controller.h"
#include "helpers/json.h"
#include "helpers/log.h"

ViewOrderState::ViewOrderState(long long id, QObject* parent) : QObject(parent), m_id(id) {}

void ViewOrderState::open() {
    if (m_opened)
        return;
    m_opened = true;
    fetchSell(QPointer<ViewOrderState>(this), m_id);
}

QCoro::Task<void> ViewOrderState::fetchSell(QPointer<ViewOrderState> self, long long id) {
    std::optional<SellModel> sale;
    try {
        SellController sells;
        const auto found = co_await sells.getSells(id);
        if (!found.empty())
            sale = found.front();
    } catch (const std::exception& e) {
        Log::line("❌ Error fetching order: " + JsonUtil::exceptionText(e));
    }
    if (!self)
        co_return;
    // An empty answer and a failed read both arrive here without a sale, so the view shows the
    // same missing text for either.
    if (!sale) {
        self->m_phase = Phase::missing;
        emit self->saleChanged();
        co_return;
    }
    // Stored before the reads below start: fetchCustomer ends by calling readLines, which does
    // nothing while m_sale is empty.
    self->m_sale = sale;
    self->m_phase = Phase::shown;
    fetchCustomer(self, sale->contactId);
    // Id 0 means there is nothing to read. The flag is then set by hand, since staffRead() would
    // otherwise stay false and keep the other column blank too.
    if (sale->resWaiterId != 0)
        fetchWaiter(self, sale->resWaiterId);
    else
        self->m_waiterDone = true;
    if (sale->resTableId != 0)
        fetchTable(self, sale->resTableId);
    else
        self->m_tableDone = true;
    emit self->saleChanged();
    self->readLines();
}

QCoro::Task<void> ViewOrderState::fetchCustomer(QPointer<ViewOrderState> self, long long contactId) {
    std::optional<Contact> customer;
    try {
        ContactController contacts;
        const auto found = co_await contacts.getContacts(contactId);
        if (!found.empty())
            customer = found.front();
    } catch (const std::exception& e) {
        Log::line("❌ Error fetching customer: " + JsonUtil::exceptionText(e));
    }
    if (!self)
        co_return;
    // A failed or empty read still marks the customer as read, with no value; customerName and
    // customerPhone then give "N/A".
    self->m_customer = std::move(customer);
    self->m_customerDone = true;
    emit self->customerChanged();
    // Starts the lines again, which puts them back to loading and makes a lines read still under
    // way outdated.
    self->readLines();
}

QCoro::Task<void> ViewOrderState::fetchWaiter(QPointer<ViewOrderState> self, long long waiterId) {
    std::optional<WaiterModel> waiter;
    try {
        WaiterController waiters;
        const auto found = co_await waiters.getWaiters(waiterId);
        if (!found.empty())
            waiter = found.front();
    } catch (const std::exception& e) {
        Log::line("❌ Error fetching waiter: " + JsonUtil::exceptionText(e));
    }
    if (!self)
        co_return;
    self->m_waiter = std::move(waiter);
    // Set after a failure as well, so a waiter that cannot be read does not hold back the table's
    // name.
    self->m_waiterDone = true;
    emit self->staffChanged();
}

QCoro::Task<void> ViewOrderState::fetchTable(QPointer<ViewOrderState> self, long long tableId) {
    std::optional<TableModel> table;
    try {
        TableController tables;
        const auto found = co_await tables.getTables(tableId);
        if (!found.empty()) {
            table = found.front();
            Log::line("✅ Table found: " + table->name);
        } else {
            Log::line("⚠️ No table found for tableId: " + std::to_string(tableId));
        }
    } catch (const std::exception& e) {
        Log::line("❌ Error fetching table: " + JsonUtil::exceptionText(e));
    }
    if (!self)
        co_return;
    self->m_table = std::move(table);
    self->m_tableDone = true;
    emit self->staffChanged();
}

void ViewOrderState::readLines() {
    if (!m_sale)
        return;
    m_linesPhase = LinesPhase::loading;
    emit linesChanged();
    // The number is raised before the call, so each read carries its own. If read 1 answers after
    // read 2 has started, 1 no longer equals m_linesSerial and its rows are dropped. The products
    // are passed by value, so the coroutine does not depend on m_sale while it waits.
    fetchLines(QPointer<ViewOrderState>(this), ++m_linesSerial, m_sale->products);
}

QCoro::Task<void> ViewOrderState::fetchLines(QPointer<ViewOrderState> self, int serial,
                                             std::vector<ProductSellModel> lines) {
    std::vector<LineRow> rows;
    bool failed = false;
    try {
        rows = co_await _fetchVariationsAndProducts(std::move(lines));
    } catch (const std::exception& e) {
        Log::line("❌ Error fetching products: " + JsonUtil::exceptionText(e));
        failed = true;
    }
    // self is tested first, because the serial can only be read from a living object. An outdated
    // read leaves before it touches the phase or the rows.
    if (!self || serial != self->m_linesSerial)
        co_return;
    if (failed) {
        self->m_linesPhase = LinesPhase::failed;
    } else if (rows.empty()) {
        Log::line("⚠️ No products found!");
        self->m_linesPhase = LinesPhase::empty;
    } else {
        self->m_linesPhase = LinesPhase::shown;
    }
    // After a failure rows is still empty, so this also clears lines shown earlier.
    self->m_lines = std::move(rows);
    emit self->linesChanged();
}

QCoro::Task<std::vector<ViewOrderState::LineRow>>
ViewOrderState::_fetchVariationsAndProducts(std::vector<ProductSellModel> lines) {
    // The lines are handled one after another, which keeps the rows in the order of the sale. An
    // exception from one read ends the whole task, and the rows built so far are lost.
    ProductController products;
    std::vector<LineRow> rows;
    for (const ProductSellModel& line : lines) {
        const auto variations = co_await products.getVariations(line.productId);
        // Points into variations, which lives until the end of this pass and so outlasts the
        // second wait below. The search does not stop at a hit, so the last of several equal ids
        // is used.
        const VariationModel* match = nullptr;
        for (const VariationModel& variation : variations)
            if (variation.variationId == line.variationId)
                match = &variation;
        if (!match)
            continue;
        const auto found = co_await products.getProducts(std::nullopt, match->productId);
        if (found.empty())
            continue;
        // Price and quantity come from the sale's line, not from the product, so the row shows
        // what was sold.
        rows.push_back(LineRow{found.front(), *match, line.unitPriceIncTax, line.quantity});
    }
    co_return rows;
}

std::string ViewOrderState::title() const {
    return "Invoice #" + std::to_string(m_id);
}

std::string ViewOrderState::missingText() const {
    return "No order found with ID: " + std::to_string(m_id) + ".";
}

std::vector<std::pair<std::string, std::string>> ViewOrderState::figures() const {
    if (!m_sale)
        return {};
    const SellModel& s = *m_sale;
    return {{"Invoice No", s.invoiceNo},
            {"Final Total", "﷼ " + JsonUtil::numberText(s.finalTotal)},
            {"Discount", s.discountType + " " + JsonUtil::numberText(s.discountAmount)},
            {"Shipping Charge", JsonUtil::numberText(s.shippingCharge) + " "},
            {"Packing Charge", JsonUtil::numberText(s.packingCharge) + " "}};
}

std::string ViewOrderState::customerName() const {
    return m_customer && !m_customer->name.empty() ? m_customer->name : "N/A";
}

std::string ViewOrderState::customerPhone() const {
    // The optional mobile is tested before it is dereferenced; a missing customer, a missing
    // number and an empty one all give "N/A".
    return m_customer && m_customer->mobile && !m_customer->mobile->empty() ? *m_customer->mobile : "N/A";
}

// Stays blank until the table read has ended too, so that both columns appear together.
std::string ViewOrderState::waiterColumn() const {
    return staffRead() && m_waiter ? m_waiter->firstName : std::string();
}

std::string ViewOrderState::tableColumn() const {
    return staffRead() && m_table ? m_table->name : std::string();
}

std::vector<std::string> ViewOrderState::lineTexts(const LineRow& row) {
    // The line total is computed from the unrounded unit price: 12.5 times 3 gives 37.5, and only
    // then is it formatted.
    return {row.product.name, JsonUtil::numberText(row.quantity),
            "﷼ " + JsonUtil::fixed2(row.unitPriceIncTax),
            "﷼ " + JsonUtil::fixed2(row.unitPriceIncTax * row.quantity)};
}
