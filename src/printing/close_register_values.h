#pragma once

#include "model/register_model.h"
#include "printing/pending_registers.h"
#include "printing/saved_printer.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the close-register dialog keeps for the register report: its printers,
// its options and the past registers asked for. Held through a shared pointer
// so a print started from the dialog keeps it alive after the dialog is gone
// (a successful closing replaces the dialog while the report still prints);
// the dialog writes the bind flag and the pending answer into this one object,
// where a running print reads them.
class CloseRegisterValues {
public:
    // The message bar a finished print asks for.
    struct Message {
        std::string text;
        bool success = false;
        int durationMs = 0; // 0: the bar's default time
        bool operator==(const Message&) const = default;
    };

    std::vector<SavedPrinter> savedPrinters;
    bool printProductDetails = false;
    bool bindWithPast = false;
    // Set when the past registers were asked for.
    std::optional<PendingRegisters> pendingPastRegisters;

    // Reads `saved_printers` and, when it is set, `printOnProductSold`.
    void _loadSavedPrinters();

    // Prints the report of the register on the first saved printer, then,
    // with bind on (read after the first ticket) and past registers
    // reported, the combined one. Nothing without a printer; otherwise the
    // message to show.
    static QCoro::Task<std::optional<Message>> _printSample(std::shared_ptr<CloseRegisterValues> values,
                                                            RegisterModel registerModel);
};
