/*
 * Keeps one program-wide pointer to the installed seam without owning it, so the installer
 * uninstalls it before destroying it.
 */
#include "state/purchase/date_pick_seam.h"

namespace {
DatePickSeam* g_installed = nullptr;
}

DatePickSeam* DatePickSeam::installed() {
    return g_installed;
}

void DatePickSeam::install(DatePickSeam* seam) {
    g_installed = seam;
}

void DatePickSeam::uninstall(DatePickSeam* seam) {
    if (g_installed == seam)
        g_installed = nullptr;
}
