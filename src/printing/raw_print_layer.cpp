/*
 * Hands out the process's one print layer: the installed pointer when set, otherwise a CUPS layer
 * built on first use.
 */
#include "printing/raw_print_layer.h"

#include "printing/cups_raw_print_layer.h"

#include <atomic>

namespace {
std::atomic<RawPrintLayer*> g_installed{nullptr};
} // namespace

RawPrintLayer& RawPrintLayer::current() {
    if (RawPrintLayer* layer = g_installed.load())
        return *layer;
    static CupsRawPrintLayer cups;
    return cups;
}

// Only the pointer is kept, so the caller's layer has to outlive its installation.
void RawPrintLayer::install(RawPrintLayer* layer) {
    g_installed.store(layer);
}
