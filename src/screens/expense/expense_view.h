#pragma once

#include "state/expense/expense_view_state.h"

#include <QPointer>
#include <QWidget>

class BarrierDialog;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

// The expense screen: the summary cards, the server's expenses, and the
// form that adds or edits one.
class ExpenseView : public QWidget {
    Q_OBJECT
public:
    // prompt: the delete confirmation; the dialog over this screen when empty.
    explicit ExpenseView(ExpenseViewState::DeletePrompt prompt = {}, QWidget* parent = nullptr);

    static void registerRoute();

    ExpenseViewState& state() { return *m_state; }
    // The form dialog while it is open.
    BarrierDialog* formDialog() const;

private:
    void redraw();
    void fillTable();
    void _showAddEditDialog();
    void fillForm();
    void tell(const ScreenOutcome& outcome);

    std::unique_ptr<ExpenseViewState> m_state;
    QLabel* m_total = nullptr;
    QLabel* m_paid = nullptr;
    QLabel* m_pending = nullptr;
    QStackedWidget* m_list = nullptr;
    QTableWidget* m_table = nullptr;
    QPointer<BarrierDialog> m_form;
    QLabel* m_formHeading = nullptr;
    QComboBox* m_location = nullptr;
    QComboBox* m_category = nullptr;
    QLineEdit* m_amount = nullptr;
    QLabel* m_amountError = nullptr;
    QComboBox* m_method = nullptr;
    QLineEdit* m_reference = nullptr;
    QPlainTextEdit* m_note = nullptr;
    QPushButton* m_save = nullptr;
};
