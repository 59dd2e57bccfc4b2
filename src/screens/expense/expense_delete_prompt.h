#pragma once

#include "state/expense/expense_view_state.h"

class QWidget;

// The confirmation before an expense is deleted: "Confirm Delete" with a
// hidden password field, asked again after each wrong entry, consent only
// after a matching "Delete".
namespace ExpenseDeletePrompt {

ExpenseViewState::DeletePrompt over(QWidget* parent);

} // namespace ExpenseDeletePrompt
