#pragma once

#include "helpers/json.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>

class ShellEvents;

// The open-register dialog's state: the float typed, whether it may be
// submitted, and the opening at the back office. The dialog closes only
// when the back office has answered.
class OpenRegisterModalState : public QObject {
    Q_OBJECT
public:
    using CreateRegister = std::function<QCoro::Task<Json>(long long locationId, double initialAmount)>;

    struct Collaborators {
        CreateRegister createRegister; // RegisterService::createRegister
        ShellEvents* shell = nullptr;  // the installed one, at each use
    };

    OpenRegisterModalState(long long locationId, std::optional<std::string> cashReturned,
                           QObject* parent = nullptr);
    OpenRegisterModalState(long long locationId, std::optional<std::string> cashReturned, Collaborators with,
                           QObject* parent = nullptr);

    long long locationId() const { return m_locationId; }
    const std::optional<std::string>& cashReturned() const { return m_cashReturned; }
    const std::string& amountText() const { return m_amountText; }
    bool isValid() const { return m_valid; }
    bool isSubmitting() const { return m_submitting; }

    void setAmountText(std::string text);
    // Opens the register with the typed amount; ignored while the text is
    // empty or an opening runs. A text that is no number is refused with
    // TypedAmount's message, an amount out of range (FinalTotal::outOfRange)
    // with outOfRangeMessage; a refusal posts nothing and keeps the dialog.
    QCoro::Task<void> submit();

    static constexpr const char* outOfRangeMessage = "Enter an opening amount between 0 and 10,000,000.";

signals:
    void changed();
    // The back office answered: the dialog closes.
    void finished();

private:
    static QCoro::Task<void> run(QPointer<OpenRegisterModalState> self, CreateRegister create,
                                 ShellEvents* shell, long long locationId, double amount);

    long long m_locationId;
    std::optional<std::string> m_cashReturned;
    Collaborators m_with;
    std::string m_amountText = "0";
    bool m_valid = true;
    bool m_submitting = false;
};
