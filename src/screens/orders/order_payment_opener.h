#pragma once

#include "state/orders/order_list_state.h"

class QWidget;

// The order screens' way to settle a sale: the payment dialog over the given
// screen. The end callback runs once, when the dialog closes handing nothing
// on or when the sale routine it started has ended.
OrderListState::PaymentOpener orderPaymentOpener(QWidget* host);
