#pragma once

#include "model/register_model.h"
#include "printing/close_register_values.h"
#include "printing/escpos_encoder.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Settings;
class ShellEvents;

// The close-register dialog's state as far as the register report goes: the
// values the report reads (shared with every print still running) and the
// report's operations. The dialog's own loads, its card and the closing are
// the dialog's.
class CloseRegisterDialogState : public QObject {
    Q_OBJECT
public:
    using PastRegisterFetch = std::function<QCoro::Task<std::vector<RegisterModel>>(long long locationId)>;

    // What the state talks to; each one left empty is the real one.
    struct Collaborators {
        PastRegisterFetch fetchPastRegisters; // RegisterController::getOpenedPastRegister
        Settings* settings = nullptr;         // the settings store of the process
        ShellEvents* shell = nullptr;         // the installed shell events, at each use
    };

    // With the real collaborators. Loads the saved printers at once.
    explicit CloseRegisterDialogState(QObject* parent = nullptr);
    explicit CloseRegisterDialogState(Collaborators with, QObject* parent = nullptr);

    // The one values object; the dialog writes the bind flag and the pending
    // past registers here.
    const std::shared_ptr<CloseRegisterValues>& values() const { return m_values; }

    void _loadSavedPrinters();
    // Prints the report; neither caller waits. The print keeps the values
    // alive and shows its message only while this state (its dialog) exists.
    QCoro::Task<void> _printSample(RegisterModel registerModel);
    // With a business location saved, asks for its past registers and keeps
    // the pending answer in the values.
    void GetPastRegister();

    static QByteArray _generateRegisterDetails(const EscPosEncoder& generator,
                                               const RegisterModel& registerModel, const std::string& title,
                                               bool printProductDetails);
    static RegisterModel _combineRegisters(const RegisterModel& current,
                                           const std::vector<RegisterModel>& past);
    static std::optional<std::vector<RegisterModel::LabelAmounts>> _combineOnlineSalesBreakdown(
        const std::optional<std::vector<RegisterModel::LabelAmounts>>& currentBreakdown,
        const std::vector<RegisterModel>& past);
    static double _sumValues(std::optional<double> initial, const std::vector<std::optional<double>>& values);
    static std::string _combineUsernames(const std::optional<std::string>& currentUsername,
                                         const std::vector<RegisterModel>& past);
    static std::string _removeArabic(const std::string& text);
    static QCoro::Task<void> _sendToPrinter(SavedPrinter printer, QByteArray bytes);

signals:
    // The values changed: the dialog redraws.
    void changed();

private:
    static QCoro::Task<void> print(std::shared_ptr<CloseRegisterValues> values,
                                   QPointer<CloseRegisterDialogState> self, RegisterModel registerModel);

    Collaborators m_with;
    std::shared_ptr<CloseRegisterValues> m_values = std::make_shared<CloseRegisterValues>();
};
