#pragma once

#include "helpers/json.h"
#include "model/register_model.h"
#include "printing/close_register_values.h"
#include "printing/escpos_encoder.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Settings;
class ShellEvents;

// The close-register dialog's state: the open registers of the location and
// whether unsynchronised sales remain, the four closing amounts its cards
// hand over, the closing itself, and the register report (its values shared
// with every print still running).
class CloseRegisterDialogState : public QObject {
    Q_OBJECT
public:
    using PastRegisterFetch = std::function<QCoro::Task<std::vector<RegisterModel>>(long long locationId)>;
    using RegisterFetch = PastRegisterFetch;
    using NonSyncCheck = std::function<QCoro::Task<bool>()>;
    using CloseRegister = std::function<QCoro::Task<bool>(Json closeMap)>;

    // What the state talks to; each one left empty is the real one.
    struct Collaborators {
        PastRegisterFetch fetchPastRegisters; // RegisterController::getOpenedPastRegister
        Settings* settings = nullptr;         // the settings store of the process
        ShellEvents* shell = nullptr;         // the installed shell events, at each use
        RegisterFetch fetchOpenRegisters;     // RegisterController::getOpenedRegister
        NonSyncCheck hasNonSync;              // SellController::getSells with is_sync 0
        CloseRegister closeRegister;          // RegisterController::closeRegister
    };

    // Which form the dialog shows.
    enum class Form { loading, close, error };

    // With the real collaborators. Loads the saved printers at once.
    explicit CloseRegisterDialogState(QObject* parent = nullptr);
    explicit CloseRegisterDialogState(Collaborators with, QObject* parent = nullptr);

    // The one values object; the dialog writes the bind flag and the pending
    // past registers here.
    const std::shared_ptr<CloseRegisterValues>& values() const { return m_values; }

    void _loadSavedPrinters();

    // The dialog opens: the open registers and the unsynchronised check
    // start, neither awaited by the other.
    void initState();
    std::optional<long long> _getSavedLocationId();
    QCoro::Task<void> _loadOpenedRegisters();
    QCoro::Task<void> _loadHasNonSync();

    Form form() const { return m_form; }
    const std::vector<RegisterModel>& registers() const { return m_registers; }
    bool hasNonSync() const { return m_hasNonSync; }
    // Any register reports running orders (the back office's word).
    bool hasRunningOrders() const;
    // "Close Register" is offered.
    bool canClose() const { return !hasRunningOrders() && !m_hasNonSync; }
    bool isBound() const { return m_values->bindWithPast; }
    bool isClosing() const { return m_closing; }
    // Closing amount, cash deposit, balance retained, difference noticed.
    const std::array<double, 4>& closingValues() const { return m_closingValues; }

    // The receipt mode button; choosing the bound mode asks for the past
    // registers.
    void toggleBound();
    // A card's four numbers and the closing-amount and deposit texts they
    // were read from (empty texts: nothing typed).
    void _handleValuesChanged(double closingAmount, double cashDeposit, double balanceRetained,
                              double differenceNoticed, std::string closingText = {},
                              std::string depositText = {});
    // Why the figures handed over last cannot be posted: a closing amount or
    // deposit text that is neither empty nor an amount, a deposit above the
    // closing amount, or a negative balance retained. None when they can.
    std::optional<std::string> closeRefusal() const;
    // Closes the register; the report prints whatever the answer. True when
    // closed (the login screen then takes the dialog's place). A press while
    // a close runs answers false and does nothing; so does one while
    // closeRefusal() names a reason, which it shows.
    QCoro::Task<bool> PostCloseRegister(RegisterModel registerModel);
    // "Print": the report of the first register, when there is one.
    void printFirst();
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
    // The register was closed and the login screen shown: the dialog goes.
    void registerClosed();

private:
    static QCoro::Task<void> print(std::shared_ptr<CloseRegisterValues> values,
                                   QPointer<CloseRegisterDialogState> self, RegisterModel registerModel);
    static QCoro::Task<bool> close(QPointer<CloseRegisterDialogState> self, CloseRegister closeRegister,
                                   Json closeMap, RegisterModel registerModel);
    Settings& settings() const;
    ShellEvents& shell() const;

    Collaborators m_with;
    Form m_form = Form::error;
    std::vector<RegisterModel> m_registers;
    bool m_hasNonSync = false;
    bool m_closing = false;
    std::array<double, 4> m_closingValues{0, 0, 0, 0};
    std::string m_closingText;
    std::string m_depositText;
    std::shared_ptr<CloseRegisterValues> m_values = std::make_shared<CloseRegisterValues>();
};
