/*
 * Keeps a key and an optional error text per answer, index-aligned, then sets them against what
 * the store reports holding. Answers come first, check follows the last of them, and whole and
 * missingText give a verdict only after it: until then they return false and an empty text.
 */
#include "state/load_backend_widget/product_load_tally.h"

#include "controller/product_controller.h"
#include "database/store_status.h"
#include "helpers/json.h"

void ProductLoadTally::answered(CatalogueKey key, const std::optional<Json>& answer) {
    m_keys.push_back(key);
    std::optional<std::string> error;
    if (answer && StoreStatus::isSuccess(*answer))
        ++m_written;
    else if (answer) {
        // Json::value throws on anything but an object, hence the test; without a string message
        // the whole answer is kept as text.
        const Json message = answer->is_object() ? answer->value("message", Json()) : Json();
        error = message.is_string() ? message.get<std::string>() : answer->dump();
    }
    m_errors.push_back(std::move(error));
}

QCoro::Task<void> ProductLoadTally::check(ProductController& controller) {
    m_checked = true;
    if (m_keys.empty())
        co_return;
    std::vector<bool> held;
    try {
        held = co_await controller.holds(m_keys);
    } catch (const std::exception& e) {
        m_unreadable = JsonUtil::exceptionText(e);
    }
    if (m_unreadable) {
        // Unconfirmed: the answers' words are all there is to count by.
        held.assign(m_keys.size(), true);
        // Answers of success, error and none give true, false, true: one missing.
        for (size_t i = 0; i < m_errors.size(); ++i)
            held[i] = !m_errors[i];
    }
    m_missing = 0;
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (held[i])
            continue;
        ++m_missing;
        if (!m_reason && m_errors[i])
            m_reason = m_errors[i];
    }
}

bool ProductLoadTally::whole() const {
    return m_checked && !m_keys.empty() && !m_unreadable && m_missing == 0;
}

std::string ProductLoadTally::missingText() const {
    if (!m_checked || m_keys.empty() || whole())
        return {};
    // Not whole with nothing missing leaves only a failed reading, so m_unreadable holds a text
    // here.
    if (m_missing == 0)
        return "❌ The store could not be asked whether every record was stored: " + *m_unreadable;
    const std::string why = m_reason ? *m_reason : m_unreadable ? *m_unreadable : "the store does not hold them.";
    return "❌ " + std::to_string(m_missing) + " of " + std::to_string(m_keys.size()) +
           " records were not stored: " + why;
}
