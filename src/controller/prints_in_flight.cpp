/*
 * Tracks running prints in a map under rising ids: a Running adds its entry when built, step()
 * rewrites it and destruction erases it, each change being signalled.
 */
#include "controller/prints_in_flight.h"

PrintsInFlight::Running::Running(PrintsInFlight& prints, Step step)
    : m_prints(prints), m_id(++prints.m_next) {
    m_prints.m_running.emplace(m_id, step);
    emit m_prints.changed();
}

PrintsInFlight::Running::~Running() {
    m_prints.m_running.erase(m_id);
    emit m_prints.changed();
    // Tested after changed() has gone out, so a print begun by a directly connected listener holds
    // idle() back.
    if (m_prints.m_running.empty())
        emit m_prints.idle();
}

void PrintsInFlight::Running::step(Step step) {
    Step& now = m_prints.m_running.at(m_id);
    if (now == step)
        return;
    now = step;
    emit m_prints.changed();
}

PrintsInFlight& PrintsInFlight::shared() {
    static PrintsInFlight prints;
    return prints;
}

std::vector<PrintsInFlight::Step> PrintsInFlight::steps() const {
    std::vector<Step> steps;
    steps.reserve(m_running.size());
    for (const auto& [id, step] : m_running)
        steps.push_back(step);
    return steps;
}
