#pragma once

#include "model/cash_drawer_model.h"
#include "printing/saved_printer.h"
#include "shell/screen_outcome.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <string>
#include <vector>

// The cash-drawer-open screen's state: opens the drawer on every saved
// printer without a sale, records who opened it and why (in the chosen store,
// then on the back office) and keeps the log of such openings.
class CashDrawerOpenScreenState : public QObject {
    Q_OBJECT
public:
    explicit CashDrawerOpenScreenState(QObject* parent = nullptr);

    // Opening the screen: the saved printers (read this once) and the log.
    QCoro::Task<ScreenOutcome> open();
    // Reloads the log; the previous one stays when that fails.
    QCoro::Task<ScreenOutcome> _loadHistory();

    // The user the reason dialog opens the drawer for: the logged-in user,
    // "Unknown" when none is saved.
    static std::string _reasonDialogUsername();

    // Pulses every saved printer in order (the first failure ends the run),
    // then records the opening. Clears the reason in every case.
    QCoro::Task<ScreenOutcome> _openCashDrawer(std::string username);

    // Sends the bytes to one saved printer: a record with a non-null `ip`
    // (even blank) is a network record with no fall-back; any other names an
    // installed printer. Throws "Printer error: Exception: ..." on failure.
    static QCoro::Task<void> _sendToPrinter(SavedPrinter printer, QByteArray bytes);

    bool isLoading() const { return m_loading; }
    const std::vector<CashDrawerModel>& history() const { return m_history; }
    const std::vector<SavedPrinter>& savedPrinters() const { return m_printers; }
    // The reason field's text, kept between dialogs until an opening clears it.
    const QString& reason() const { return m_reason; }
    void setReason(const QString& reason) { m_reason = reason; }

signals:
    void loadingChanged(bool loading);
    void historyChanged();
    void reasonCleared();

private:
    static QCoro::Task<ScreenOutcome> loadHistory(QPointer<CashDrawerOpenScreenState> self);
    static QCoro::Task<ScreenOutcome> openDrawer(QPointer<CashDrawerOpenScreenState> self,
                                                 std::vector<SavedPrinter> printers,
                                                 std::optional<std::string> reason, std::string username);
    void setLoading(bool loading);

    bool m_loading = false;
    std::vector<CashDrawerModel> m_history;
    std::vector<SavedPrinter> m_printers;
    QString m_reason;
};
