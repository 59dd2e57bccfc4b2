#pragma once

#include "helpers/json.h"
#include "model/register_model.h"
#include "printing/escpos_encoder.h"
#include "printing/escpos_ticket.h"
#include "printing/saved_printer.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The register report: a 58 mm ticket with the figures of the register being
// closed, alone or summed with the location's past registers, and its sending
// to one saved printer. Register reports are English only: Arabic letters are
// dropped from every text printed.
class RegisterReport {
public:
    static constexpr const char* currentTitle = "CURRENT REGISTER";
    static constexpr const char* combinedTitle = "COMBINED REGISTER";

    // The text without the letters of the Arabic blocks and presentation
    // forms; blanks around them stay.
    static std::string _removeArabic(std::string_view text);
    // "N/A" for no text.
    static std::string _sanitizeText(const std::optional<std::string>& text);
    // Two decimals of a number, or of a text that reads as one (C locale,
    // blanks around allowed); "0.00" for anything else, nullptr included.
    static std::string _formatAmount(const Json* value);

    // The initial value (0 when absent) plus each value, absent ones as 0.
    static double _sumValues(std::optional<double> initial, const std::vector<std::optional<double>>& values);
    // The current user, then each past register's, absent ones skipped, joined by ", ".
    static std::string _combineUsernames(const std::optional<std::string>& current,
                                         const std::vector<RegisterModel>& past);
    // One list of labels in first-seen order, amounts of a repeated label
    // added; nothing when no label is left.
    static std::optional<std::vector<RegisterModel::LabelAmounts>> _combineOnlineSalesBreakdown(
        const std::optional<std::vector<RegisterModel::LabelAmounts>>& currentBreakdown,
        const std::vector<RegisterModel>& past);
    // The current register's dates, names and opening balance with every
    // amount summed over all of them; no detail sections.
    static RegisterModel _combineRegisters(const RegisterModel& current,
                                           const std::vector<RegisterModel>& past);

    // The report as ticket operations; "Printed:" is the clock's now.
    static EscPosTicket layout(const RegisterModel& registerModel, const std::string& title,
                               bool printProductDetails);
    // The report's bytes, encoded from plain style.
    static QByteArray _generateRegisterDetails(const EscPosEncoder& generator,
                                               const RegisterModel& registerModel, const std::string& title,
                                               bool printProductDetails);

    // Sends the bytes to the record's network printer (no fall-back to an
    // installed one) or installed printer. Every failure is logged and thrown
    // as "Printer error: Exception: ..." (the reason inside).
    static QCoro::Task<void> _sendToPrinter(SavedPrinter printer, QByteArray bytes);
};
