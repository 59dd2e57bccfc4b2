/*
 * Keeps the last invoice received as JSON and turns it into display text on request. onMethodCall
 * replaces the stored object and emits changed(); rows() and subTotal() then read that object
 * afresh at each call, so no formatted text is kept that could go stale.
 */
#include "state/sub_window/sub_window_left_screen_state.h"

#include "helpers/outside_json.h"

#include <stdexcept>

namespace {

constexpr const char* kRial = "﷼ ";

// A value as the pane writes it: a text as it stands, anything else as JSON.
std::string textForm(const Json& value) {
    if (value.is_string())
        return value.get<std::string>();
    // Invalid UTF-8 inside the value becomes the replacement character; the default handler would
    // throw while the pane is being filled.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

void SubWindowLeftScreenState::onMethodCall(const std::string& method, const std::string& argument) {
    if (method != "payData")
        return;
    Json data = JsonUtil::parseOutsideOrDiscard(argument);
    if (data.is_discarded() || !data.is_object())
        throw std::invalid_argument("payData takes the JSON text of an object");
    m_data = std::move(data);
    emit changed();
}

bool SubWindowLeftScreenState::hasData() const {
    return m_data && !m_data->empty();
}

std::vector<SubWindowLeftScreenState::Row> SubWindowLeftScreenState::rows() const {
    std::vector<Row> rows;
    if (!hasData())
        return rows;
    auto details = m_data->find("productDetails");
    if (details == m_data->end() || !details->is_array())
        return rows;
    // Shared null for absent members, static because the lambda returns references. A line that is
    // no object still gives a row: "N/A", "null" and "﷼ null".
    static const Json none;
    for (const Json& line : *details) {
        const auto member = [&line](const char* name) -> const Json& {
            if (!line.is_object())
                return none;
            auto it = line.find(name);
            return it == line.end() ? none : *it;
        };
        const Json& name = member("productName");
        rows.push_back(Row{name.is_null() ? "N/A" : textForm(name), textForm(member("quantity")),
                           amountText(member("amount"))});
    }
    return rows;
}

std::string SubWindowLeftScreenState::subTotal() const {
    if (!m_data)
        return amountText(Json(0));
    auto it = m_data->find("initialAmount");
    return amountText(it == m_data->end() ? Json(0) : *it);
}

std::string SubWindowLeftScreenState::amountText(const Json& value) {
    // The number 12.5 becomes "﷼ 12.50", while the text "12.5" stays "﷼ 12.5".
    if (value.is_number())
        return kRial + JsonUtil::fixed2(value.get<double>());
    return kRial + textForm(value);
}
