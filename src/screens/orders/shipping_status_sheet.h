#pragma once

#include "model/sell_model.h"

#include <QCoro/QCoroTask>
#include <QDialog>

class QComboBox;
class RunningOrdersPageState;

// The running orders' shipping sheet: a status and a staff member for one
// held sale, sent through the state's submit; it closes when that succeeds.
class ShippingStatusSheet : public QDialog {
    Q_OBJECT
public:
    ShippingStatusSheet(SellModel sell, RunningOrdersPageState* state, QWidget* parent = nullptr);

    QComboBox* statusBox() const { return m_status; }
    QComboBox* staffBox() const { return m_staff; }

private:
    QCoro::Task<void> submit();

    SellModel m_sell;
    RunningOrdersPageState* m_state;
    QComboBox* m_status;
    QComboBox* m_staff;
};
