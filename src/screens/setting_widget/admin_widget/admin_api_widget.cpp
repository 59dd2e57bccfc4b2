/*
 * Edits stored API credentials in a form above a table of the saved entries. The edit button of a
 * row fills the form and tells the state which entry is meant; saving and deleting go through the
 * state, report their outcome to the shell and then reload the table. The progress ring, the table
 * and the notice for an empty list take turns in one place, held by m_rows. Each coroutine guards
 * the widget with a QPointer, because it can be destroyed during a wait.
 */
#include "screens/setting_widget/admin_widget/admin_api_widget.h"

#include "screens/setting_widget/admin_widget/admin_controls.h"
#include "screens/widgets/progress_ring.h"
#include "state/setting_widget/admin_widget/admin_api_widget_state.h"
#include "shell/shell_events.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A missing key, a null or any other value that is not a string gives an empty text instead of an
// exception.
std::string textOf(const Json& row, const char* key) {
    const auto it = row.find(key);
    return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}
} // namespace

AdminApiWidget::AdminApiWidget(QWidget* parent)
    : QWidget(parent), m_state(new AdminApiWidgetState(nullptr, this)) {
    setObjectName("AdminApiWidget");
    auto* layout = new QVBoxLayout(this);
    m_url = AdminControls::input(tr("Enter Network URL"), tr("Network URL"), Qt::ImhUrlCharactersOnly, false,
                                 this);
    m_clientId = AdminControls::input(tr("Enter Client ID"), tr("Client ID"), Qt::ImhNone, false, this);
    m_secret = AdminControls::input(tr("Enter Client Secret"), tr("Client Secret"), Qt::ImhNone, true, this);
    for (AppInput* input : {m_url, m_clientId, m_secret})
        layout->addWidget(input);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    // Save and Update run the same handler with the same three inputs. Which entry is being edited
    // is known to the state through editData, not through the button.
    m_save = AdminControls::button(
        tr("Save"), ButtonType::primary, ButtonSize::normal, [this] { _saveServerData(); }, this);
    m_update = AdminControls::button(
        tr("Update"), ButtonType::success, ButtonSize::sm, [this] { _saveServerData(); }, this);
    m_reset = AdminControls::button(
        tr("Reset"), ButtonType::danger, ButtonSize::sm,
        [this] {
            m_state->reset();
            m_url->clear();
            m_clientId->clear();
            m_secret->clear();
        },
        this);
    for (AppButton* b : {m_save, m_update, m_reset})
        buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons);

    m_rowsLayout = new QVBoxLayout();
    layout->addLayout(m_rowsLayout);
    layout->addStretch();
    connect(m_state, &AdminApiWidgetState::editingChanged, this, &AdminApiWidget::showEditing);
    // Sets the starting view by hand, with Save alone visible, as no editingChanged has been
    // received yet.
    showEditing(false);
    reload();
}

void AdminApiWidget::showEditing(bool editing) {
    m_save->setVisible(!editing);
    m_update->setVisible(editing);
    m_reset->setVisible(editing);
}

// Runs up to the co_await within the call, so the ring is in place before the constructor returns.
// Overlapping reloads leave a single widget behind, since each step first removes whatever m_rows
// holds.
QCoro::Task<void> AdminApiWidget::reload() {
    QPointer<AdminApiWidget> self(this);
    if (m_rows) {
        // Out of the tree at once, deleted once its signal has returned.
        m_rows->hide();
        m_rows->setParent(nullptr);
        m_rows->deleteLater();
    }
    m_rows = new ProgressRing(32, 3, ButtonStyle::primaryColor(), this);
    m_rowsLayout->addWidget(m_rows, 0, Qt::AlignCenter);
    const Json rows = co_await AdminApiWidgetState::loadData();
    // AdminTab deletes this panel when another chip is selected, possibly during the load. No
    // member may be used after that, and rowsShown is not emitted.
    if (!self)
        co_return;
    showRows(rows);
    emit rowsShown();
}

void AdminApiWidget::showRows(const Json& rows) {
    if (m_rows) {
        // Out of the tree at once, deleted once its signal has returned.
        m_rows->hide();
        m_rows->setParent(nullptr);
        m_rows->deleteLater();
    }
    if (rows.empty()) {
        auto* none = AdminControls::heading(tr("No data available"), this, 14);
        none->setObjectName("No data available");
        m_rows = none;
        m_rowsLayout->addWidget(m_rows, 0, Qt::AlignCenter);
        return;
    }
    auto* table = new QTableWidget(static_cast<int>(rows.size()), 3, this);
    table->setObjectName("CredentialRows");
    table->setHorizontalHeaderLabels({tr("URL"), tr("Client ID"), tr("Actions")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    int r = 0;
    for (const Json& row : rows) {
        // Unlike the texts, the id is required: it has to be present as a number, because the edit
        // and delete actions address the entry by it.
        const long long id = row["id"].get<long long>();
        const auto text = [&row](const char* key) { return QString::fromStdString(textOf(row, key)); };
        table->setItem(r, 0, new QTableWidgetItem(text("network_url")));
        table->setItem(r, 1, new QTableWidgetItem(text("client_id")));
        auto* actions = new QWidget(table);
        auto* actionsLayout = new QHBoxLayout(actions);
        actionsLayout->setContentsMargins(2, 0, 2, 0);
        auto* edit = new QToolButton(actions);
        edit->setText(tr("✎"));
        edit->setToolTip(tr("Edit Entry"));
        edit->setObjectName(QString("Edit Entry %1").arg(id));
        // The row is captured by value, as the list belongs to reload and is gone by the time the
        // button is pressed.
        connect(edit, &QToolButton::clicked, this, [this, row] { _editData(row); });
        auto* remove = new QToolButton(actions);
        remove->setText(tr("🗑"));
        remove->setToolTip(tr("Delete Entry"));
        remove->setObjectName(QString("Delete Entry %1").arg(id));
        connect(remove, &QToolButton::clicked, this, [this, id] { _deleteData(id); });
        actionsLayout->addWidget(edit);
        actionsLayout->addWidget(remove);
        table->setCellWidget(r, 2, actions);
        ++r;
    }
    // The minimum height grows with the entries: three rows give 60 + 96 = 156 pixels.
    table->setMinimumHeight(60 + 32 * r);
    m_rows = table;
    m_rowsLayout->addWidget(m_rows);
}

void AdminApiWidget::_editData(const Json& row) {
    // The stored secret goes to the state along with the id, while the two other texts go into the
    // visible inputs.
    m_state->editData(row["id"].get<long long>(), textOf(row, "client_secret"));
    m_url->setText(QString::fromStdString(textOf(row, "network_url")));
    m_clientId->setText(QString::fromStdString(textOf(row, "client_id")));
    // The held secret is used while this stays empty; it is never shown.
    m_secret->clear();
}

QCoro::Task<void> AdminApiWidget::_deleteData(long long id) {
    QPointer<AdminApiWidget> self(this);
    const ScreenOutcome outcome = co_await m_state->deleteData(id);
    // The outcome is shown before the widget is tested, so the user still gets the message when
    // the panel has been closed meanwhile.
    ShellEvents::installed().show(outcome);
    if (!self)
        co_return;
    // Waiting for the reload means that actionFinished comes after the new rows are shown. The
    // reload also returns normally when the widget has gone, hence the second test.
    co_await reload();
    if (self)
        emit self->actionFinished();
}

QCoro::Task<void> AdminApiWidget::_saveServerData() {
    QPointer<AdminApiWidget> self(this);
    // The inputs are copied into strings before the wait, so typing during the save does not alter
    // what is stored.
    const ScreenOutcome outcome = co_await m_state->saveServerData(
        m_url->text().toStdString(), m_clientId->text().toStdString(), m_secret->text().toStdString());
    ShellEvents::installed().show(outcome);
    if (!self)
        co_return;
    // The table is reloaded whatever the outcome was, and the inputs are left as they are.
    co_await reload();
    if (self)
        emit self->actionFinished();
}
