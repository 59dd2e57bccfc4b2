#pragma once

#include "helpers/json.h"
#include "printing/event_gate.h"
#include "state/home_widget/sale/checkout_routine.h"

#include <memory>
#include <string>
#include <vector>

// A payload routine that records each checkout map as dumped JSON (so key
// order and kinds show) and runs until the test ends it.
class RecordingCheckout {
public:
    CheckoutRoutine routine();

    const std::vector<std::string>& maps() const { return m_maps; }
    Json map(size_t index) const { return Json::parse(m_maps.at(index)); }
    // Runs started and not yet ended.
    size_t running() const;
    // Ends the run started at that position; then handles posted events.
    void finish(size_t index);

private:
    QCoro::Task<void> run(Json map);

    std::vector<std::string> m_maps;
    std::vector<std::shared_ptr<EventGate>> m_gates;
};

// A print question that answers as told and counts how often it was asked.
struct ScriptedPrintQuestion {
    bool answer = true;
    int asked = 0;
    PrintQuestion question();
};
