/*
 * Loads, deletes and saves credential rows through AuthRequirementsController, with two things
 * shared between the calls: the id of the edited row and its secret. editData sets both, and a
 * saveServerData that follows updates that row instead of inserting a new one. A successful update
 * or a reset clears them, while a failed update leaves them in place so that the same save can be
 * tried again. The calls to the store are coroutines, so this object can be gone when an answer
 * arrives.
 */
#include "state/setting_widget/admin_widget/admin_api_widget_state.h"

#include "api/network_utils.h"
#include "controller/auth_requirements_controller.h"
#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"

#include <QPointer>

AdminApiWidgetState::AdminApiWidgetState(Settings* settings, QObject* parent)
    : QObject(parent), m_settings(settings) {}

std::string AdminApiWidgetState::domainOf(const std::string& networkUrl) {
    for (const char* scheme : {"http://", "https://"})
        if (networkUrl.starts_with(scheme))
            return networkUrl.substr(std::string(scheme).size());
    return networkUrl;
}

QCoro::Task<Json> AdminApiWidgetState::loadData() {
    AuthRequirementsController controller;
    const std::string text = co_await controller.getAuthData();
    const Json rows = JsonUtil::parseOrDiscard(text);
    // Unreadable text and readable text of another kind end alike: one log line and an empty list.
    if (rows.is_discarded() || !rows.is_array()) {
        Log::line("Error parsing data: " + std::string(text.empty() ? "empty answer" : "not a list of rows"));
        co_return Json::array();
    }
    Json kept = Json::array();
    // Editing and deleting address a row by its integer id, so a row whose id is missing or is the
    // text "7" instead of the number 7 is left out.
    for (const Json& row : rows)
        if (row.is_object() && row.contains("id") && row["id"].is_number_integer())
            kept.push_back(row);
    co_return kept;
}

void AdminApiWidgetState::setEditing(bool editing, std::optional<long long> id) {
    // Set before the comparison, because going from row 3 straight to row 7 changes the id but not
    // the editing flag, and so sends no signal.
    m_editedId = id;
    if (editing != m_editing) {
        m_editing = editing;
        emit editingChanged(editing);
    }
}

void AdminApiWidgetState::editData(long long id, std::string clientSecret) {
    m_heldSecret = std::move(clientSecret);
    setEditing(true, id);
}

void AdminApiWidgetState::reset() {
    m_heldSecret.clear();
    setEditing(false, std::nullopt);
}

QCoro::Task<ScreenOutcome> AdminApiWidgetState::deleteData(long long id) {
    AuthRequirementsController controller;
    // No member is used after this wait, so no QPointer is needed here.
    const bool deleted = co_await controller.deleteAuthData(id);
    co_return deleted ? ScreenOutcome::message("Data deleted successfully!", MessageKind::success)
                      : ScreenOutcome::message("Data could not be deleted.", MessageKind::error);
}

QCoro::Task<ScreenOutcome> AdminApiWidgetState::saveServerData(std::string networkUrl, std::string clientId,
                                                               std::string clientSecret) {
    Settings& settings = m_settings ? *m_settings : Settings::instance();
    settings.setString(SettingsKeys::domain, domainOf(networkUrl));
    const bool updating = m_editing && m_editedId;
    // While a row is edited its secret is not shown: an empty field keeps it.
    if (updating && clientSecret.empty())
        clientSecret = m_heldSecret;
    // Tested after the held secret is filled in; otherwise an edit with an untouched secret field
    // would be refused.
    if (networkUrl.empty() || clientId.empty() || clientSecret.empty())
        co_return ScreenOutcome::message("All fields must be filled!", MessageKind::error);
    // The web view opens this address: a file or script address would show
    // this computer's files or run in it.
    if (!NetworkUtils::isWebAddress(networkUrl))
        co_return ScreenOutcome::message("The Network URL must begin with http:// or https://",
                                         MessageKind::error);

    QPointer<AdminApiWidgetState> self(this);
    AuthRequirementsController controller;
    if (!updating) {
        const bool saved = co_await controller.insertAuthData(networkUrl, clientId, clientSecret);
        co_return saved ? ScreenOutcome::message("Data saved successfully!", MessageKind::success)
                        : ScreenOutcome::message("Data could not be saved.", MessageKind::error);
    }
    // The id is read before the coroutine first waits, while this object still exists; after the
    // wait members are reached through self only.
    const bool updated = co_await controller.updateAuthData(*m_editedId, networkUrl, clientId, clientSecret);
    if (!updated)
        co_return ScreenOutcome::message("Data could not be updated.", MessageKind::error);
    if (self) {
        self->m_heldSecret.clear();
        self->setEditing(false, std::nullopt);
    }
    co_return ScreenOutcome::message("Data updated successfully!", MessageKind::success);
}
