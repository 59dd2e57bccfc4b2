/*
 * Loads the printers and options for the register report and prints it. _printSample takes the
 * first saved printer, encodes and sends the current register, then sends a second, combined
 * ticket if past registers are wanted and found. Both tickets are awaited in turn on shared
 * values, so the dialog can still change the options between them. An exception from either ticket
 * becomes a failure message.
 */
#include "printing/close_register_values.h"

#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "helpers/timers.h"
#include "printing/register_report.h"

void CloseRegisterValues::_loadSavedPrinters() {
    // Without the saved key both fields keep the values they had; they are not cleared.
    if (!Settings::instance().contains(SettingsKeys::savedPrinters))
        return;
    savedPrinters = SavedPrinter::loadAll();
    printProductDetails = Settings::instance().getBool(SettingsKeys::printOnProductSold, false);
}

QCoro::Task<std::optional<CloseRegisterValues::Message>>
CloseRegisterValues::_printSample(std::shared_ptr<CloseRegisterValues> values, RegisterModel registerModel) {
    if (values->savedPrinters.empty())
        co_return std::nullopt;
    const SavedPrinter printer = values->savedPrinters.front();
    Message message;
    try {
        Log::line("DEBUG: Loading capability profile...");
        const EscPosEncoder generator(PaperSize::mm58);
        // Each ticket is encoded from plain style: a network printer is reset
        // (ESC @) at every connection, so nothing may carry over.
        const QByteArray current = RegisterReport::_generateRegisterDetails(
            generator, registerModel, RegisterReport::currentTitle, values->printProductDetails);
        Log::line("DEBUG: Printing current register...");
        co_await RegisterReport::_sendToPrinter(printer, current);

        if (values->bindWithPast && values->pendingPastRegisters) {
            // Copied before the await, because the dialog may replace the optional while this
            // coroutine is suspended on the answer.
            const PendingRegisters pending = *values->pendingPastRegisters;
            const std::vector<RegisterModel> past = co_await pending.result();
            if (!past.empty()) {
                const RegisterModel combined = RegisterReport::_combineRegisters(registerModel, past);
                const QByteArray bytes = RegisterReport::_generateRegisterDetails(
                    generator, combined, RegisterReport::combinedTitle, values->printProductDetails);
                Log::line("DEBUG: Printing combined register...");
                co_await RegisterReport::_sendToPrinter(printer, bytes);
            }
        }
        message = Message{"Register details printed successfully!", true, Timers::durations().messageBarMs};
    } catch (const std::exception& e) {
        const std::string failure = JsonUtil::exceptionText(e);
        Log::line("DEBUG: Error encountered: " + failure);
        // Also reached when only the combined ticket failed, so a failure message does not mean
        // that nothing was printed.
        message = Message{"Print failed on " + printer.label() + ": " + failure, false, 0};
    }
    Log::line("DEBUG: Print process complete.");
    co_return message;
}
