#pragma once

#include "helpers/json.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class AdminApiWidgetState;
class AppButton;
class AppInput;
class QVBoxLayout;

// "API Credentials": the three fields, Save or Update and Reset, and the
// stored rows with their edit and delete icons (the secret never shown).
class AdminApiWidget : public QWidget {
    Q_OBJECT
public:
    explicit AdminApiWidget(QWidget* parent = nullptr);

    AdminApiWidgetState* state() const { return m_state; }

signals:
    // The rows were read and shown.
    void rowsShown();
    // An action (save, update, delete) ran to its end.
    void actionFinished();

private:
    QCoro::Task<void> reload();
    QCoro::Task<void> _saveServerData();
    QCoro::Task<void> _deleteData(long long id);
    void _editData(const Json& row);
    void showRows(const Json& rows);
    void showEditing(bool editing);

    AdminApiWidgetState* m_state;
    AppInput* m_url;
    AppInput* m_clientId;
    AppInput* m_secret;
    AppButton* m_save;
    AppButton* m_update;
    AppButton* m_reset;
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_rowsLayout;
};
