#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class AppButton;
class CashDrawerOpenScreenState;
class QDialog;
class QPlainTextEdit;
class QStackedWidget;
class QTableWidget;

// Opens the cash drawer without a sale and lists the openings so far: a
// progress ring while its state is loading, else the "Open Drawer" button
// over the log. What an opening does is its state's (CashDrawerOpenScreenState).
class CashDrawerOpenScreen : public QWidget {
    Q_OBJECT
public:
    explicit CashDrawerOpenScreen(QWidget* parent = nullptr);

    CashDrawerOpenScreenState* state() const { return m_state; }
    AppButton* openDrawerButton() const { return m_openButton; }
    QTableWidget* table() const { return m_table; }
    // Where the shared top bar goes.
    QWidget* topBarHost() const { return m_topBarHost; }
    // The reason dialog while it is open.
    QDialog* reasonDialog() const { return m_dialog; }

    // Registers the route through which the navigator builds this screen.
    static void registerRoute();

signals:
    // An opening (or the first load of the log) ran to its end.
    void actionFinished();

private:
    QCoro::Task<void> _loadHistory();
    void _showReasonDialog();
    QCoro::Task<void> _openCashDrawer(std::string username);
    void showHistory();
    void showLoading(bool loading);

    CashDrawerOpenScreenState* m_state;
    QWidget* m_topBarHost = nullptr;
    QStackedWidget* m_pages = nullptr;
    AppButton* m_openButton = nullptr;
    QTableWidget* m_table = nullptr;
    QDialog* m_dialog = nullptr;
};
