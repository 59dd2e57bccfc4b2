#pragma once

#include "state/widgets/delete_password_dialog_state.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QStackedWidget;

// Asks for the delete-data password before a delete. Its state checks the
// password and runs the delete; the dialog shows the entry or the deleting
// page and closes when the state says so. The typed text never leaves the
// field but for the check.
class DeletePasswordDialog : public QDialog {
    Q_OBJECT
public:
    DeletePasswordDialog(DeletePasswordOptions options, DeletePasswordDialogState::Action action,
                         QWidget* parent = nullptr);

    // Opens a dialog that deletes itself once closed.
    static DeletePasswordDialog* ask(QWidget* parent, DeletePasswordOptions options,
                                     DeletePasswordDialogState::Action action = {});

    DeletePasswordDialogState& state() const { return *m_state; }
    QLineEdit* field() const { return m_field; }

    void reject() override;

signals:
    // Closed: accepted after a right password (and a done delete), else cancelled.
    void closedWith(bool accepted);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void focusFieldSoon();
    void finish(bool accepted);

    DeletePasswordDialogState* m_state;
    QStackedWidget* m_pages;
    QLineEdit* m_field;
    QWidget* m_buttons;
    bool m_closing = false;
};
