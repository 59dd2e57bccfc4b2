/*
 * Gives the picking dialogs their common frame. The constructor sets only the name and title,
 * because the picking control does not exist yet; the subclass makes it and then passes it to
 * addButtonsUnder.
 */
#include "screens/widgets/picker_dialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

PickerDialog::PickerDialog(const QString& objectName, const QString& title, QWidget* parent)
    : QDialog(parent) {
    setObjectName(objectName);
    setWindowTitle(title);
}

void PickerDialog::addButtonsUnder(QWidget* picker) {
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName("Cancel");
    QPushButton* ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("OK");
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Installs the dialog's layout, and a widget takes only one, so this method is to be called
    // once per dialog.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picker);
    layout->addWidget(buttons);
}
