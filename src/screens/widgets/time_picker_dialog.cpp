#include "screens/widgets/time_picker_dialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

TimePickerDialog::TimePickerDialog(QTime initial, QWidget* parent) : QDialog(parent) {
    setObjectName("TimePickerDialog");
    setWindowTitle(tr("Select time"));
    m_edit = new QTimeEdit(this);
    m_edit->setObjectName("Time");
    m_edit->setDisplayFormat(QStringLiteral("HH:mm"));
    m_edit->setTime(QTime(initial.hour(), initial.minute()));
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName("Cancel");
    QPushButton* ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("OK");
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
}

QTime TimePickerDialog::selectedTime() const {
    const QTime time = m_edit->time();
    return QTime(time.hour(), time.minute());
}
