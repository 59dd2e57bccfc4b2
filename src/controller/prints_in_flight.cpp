#include "controller/prints_in_flight.h"

PrintsInFlight::Running::Running(PrintsInFlight& prints) : m_prints(prints) {
    ++m_prints.m_running;
}

PrintsInFlight::Running::~Running() {
    if (--m_prints.m_running == 0)
        emit m_prints.idle();
}

PrintsInFlight& PrintsInFlight::shared() {
    static PrintsInFlight prints;
    return prints;
}
