#pragma once

#include <QDialog>

// What the date and time dialogs share: their name and title, and "Cancel"
// and "OK" (the default) under the one control that picks the value.
class PickerDialog : public QDialog {
    Q_OBJECT
protected:
    PickerDialog(const QString& objectName, const QString& title, QWidget* parent);

    // Lays the picking control above the buttons; called once the control
    // is made, so it comes first in the focus order.
    void addButtonsUnder(QWidget* picker);
};
