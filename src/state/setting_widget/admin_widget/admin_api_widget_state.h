#pragma once

#include "helpers/json.h"
#include "shell/screen_outcome.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>
#include <string>

class Settings;

// The "API Credentials" section: rows of back-office credentials in the
// chosen store, added, edited and deleted. The client secret is never shown:
// while a row is edited the section holds its secret, and an empty secret
// field stands for it.
class AdminApiWidgetState : public QObject {
    Q_OBJECT
public:
    explicit AdminApiWidgetState(Settings* settings = nullptr, QObject* parent = nullptr);

    bool isEditing() const { return m_editing; }
    std::optional<long long> editedId() const { return m_editedId; }

    // The stored rows ({id, network_url, client_id, client_secret}); none
    // when the store's text is not a list of rows.
    static QCoro::Task<Json> loadData();
    // Enters editing of a row; the secret field is then shown empty.
    void editData(long long id, std::string clientSecret);
    // Leaves editing; the widget clears the fields.
    void reset();
    // Deletes a row (editing goes on); answers the message.
    QCoro::Task<ScreenOutcome> deleteData(long long id);
    // "Save" and "Update" with the three fields as typed.
    QCoro::Task<ScreenOutcome> saveServerData(std::string networkUrl, std::string clientId,
                                              std::string clientSecret);

    // The setting domain: the address without a leading "http://" or "https://".
    static std::string domainOf(const std::string& networkUrl);

signals:
    void editingChanged(bool editing);

private:
    void setEditing(bool editing, std::optional<long long> id);

    Settings* m_settings;
    bool m_editing = false;
    std::optional<long long> m_editedId;
    std::string m_heldSecret;
};
