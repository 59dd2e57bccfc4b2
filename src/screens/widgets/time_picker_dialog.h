#pragma once

#include "screens/widgets/picker_dialog.h"

#include <QTime>

class QTimeEdit;

// An hour and minute in a small dialog; "OK" accepts them (seconds 0).
class TimePickerDialog : public PickerDialog {
    Q_OBJECT
public:
    explicit TimePickerDialog(QTime initial, QWidget* parent = nullptr);

    QTime selectedTime() const;
    QTimeEdit* timeEdit() const { return m_edit; }

private:
    QTimeEdit* m_edit = nullptr;
};
