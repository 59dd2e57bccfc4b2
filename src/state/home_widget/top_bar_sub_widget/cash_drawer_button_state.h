#pragma once

#include "helpers/json.h"
#include "model/cash_drawer_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <string>

class Settings;
class ShellEvents;

// The top bar's cash drawer button: sends the drawer pulse to every saved
// printer, then records who opened the drawer and why, in the chosen store
// and at the back office. The reason typed is kept between uses of the
// dialog until a run clears it.
class CashDrawerButtonState : public QObject {
    Q_OBJECT
public:
    using AddCashDrawer = std::function<QCoro::Task<Json>(CashDrawerModel drawer)>;

    struct Collaborators {
        AddCashDrawer addCashDrawer; // CashDrawerController::addCashDrawer
        Settings* settings = nullptr;
        ShellEvents* shell = nullptr; // the installed one, at each use
    };

    explicit CashDrawerButtonState(QObject* parent = nullptr);
    explicit CashDrawerButtonState(Collaborators with, QObject* parent = nullptr);

    // The opener the reason dialog names: the logged-in user, "Unknown" when none.
    std::string openerName() const;

    const QString& reason() const { return m_reason; }
    void setReason(const QString& reason) { m_reason = reason; }

    // Pulses every saved printer in turn, records the opening and shows the
    // outcome; the reason is cleared once the run ends (not when no printer
    // is configured).
    QCoro::Task<void> _openCashDrawer(std::string openerName);

signals:
    void reasonCleared();

private:
    static QCoro::Task<void> run(QPointer<CashDrawerButtonState> self, Collaborators with,
                                 std::vector<std::string> records, std::optional<std::string> reason,
                                 std::string openerName);

    Collaborators m_with;
    QString m_reason;
};
