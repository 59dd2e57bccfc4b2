/*
 * Lets the user choose a shipping status and a staff member for one sale and sends both through
 * the running orders' state. The constructor fills the boxes and preselects what the state
 * suggests; submit reads the choices, waits for the result and accepts the dialog on success.
 * After a failure the sheet stays open with the choices intact.
 */
#include "screens/orders/shipping_status_sheet.h"

#include "state/orders/running_orders_page_state.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

ShippingStatusSheet::ShippingStatusSheet(SellModel sell, RunningOrdersPageState* state, QWidget* parent)
    : QDialog(parent), m_sell(std::move(sell)), m_state(state) {
    setObjectName("ShippingStatusSheet");
    setModal(true);
    setStyleSheet("ShippingStatusSheet { background: white; }");
    auto* row = new QHBoxLayout(this);

    auto* statusColumn = new QVBoxLayout();
    statusColumn->addWidget(new QLabel("Status", this));
    m_status = new QComboBox(this);
    m_status->setObjectName("Status");
    for (const std::string& status : RunningOrdersPageState::shippingStatuses()) {
        // The list shows the status with a capital first letter and keeps the raw text as item
        // data: "packed" would read "Packed" but be submitted as "packed". Each status needs at
        // least one character.
        QString shown = QString::fromStdString(status);
        shown[0] = shown[0].toUpper();
        m_status->addItem(shown, QString::fromStdString(status));
    }
    const auto status = RunningOrdersPageState::preselectedStatus(m_sell);
    // Index -1 leaves the box without a choice; findData also returns -1 for a status that is not
    // listed.
    m_status->setCurrentIndex(status ? m_status->findData(QString::fromStdString(*status)) : -1);
    statusColumn->addWidget(m_status);
    row->addLayout(statusColumn);

    auto* staffColumn = new QVBoxLayout();
    staffColumn->addWidget(new QLabel("Staff", this));
    m_staff = new QComboBox(this);
    m_staff->setObjectName("Staff");
    // The names are read once, here; the box does not follow names that reach the state later.
    for (const auto& [id, name] : state->waiterNames())
        m_staff->addItem(QString::fromStdString(name), QVariant::fromValue(id));
    const auto staff = state->preselectedStaff(m_sell);
    m_staff->setCurrentIndex(staff ? m_staff->findData(QVariant::fromValue(*staff)) : -1);
    staffColumn->addWidget(m_staff);
    row->addLayout(staffColumn);

    auto* submitButton = new QPushButton("✔ Submit", this);
    submitButton->setObjectName("Submit");
    // Keeps Enter elsewhere in the dialog from pressing the button.
    submitButton->setAutoDefault(false);
    // The returned task is dropped: a QCoro coroutine starts at once and runs on without its task
    // object.
    connect(submitButton, &QPushButton::clicked, this, [this] { submit(); });
    row->addWidget(submitButton, 0, Qt::AlignBottom);
}

QCoro::Task<void> ShippingStatusSheet::submit() {
    QPointer<ShippingStatusSheet> self(this);
    // No selection is sent as an empty optional, which keeps it apart from an empty text or a
    // staff id of 0.
    std::optional<std::string> status;
    if (m_status->currentIndex() >= 0)
        status = m_status->currentData().toString().toStdString();
    std::optional<long long> staff;
    if (m_staff->currentIndex() >= 0)
        staff = m_staff->currentData().toLongLong();
    // The sheet may be closed and deleted during this wait, so afterwards it is reached only
    // through the guarded pointer.
    const bool done = co_await m_state->submitShipping(m_sell, status, staff);
    if (done && self)
        self->accept();
}
