#pragma once

#include "helpers/json.h"

#include <QWidget>

#include <optional>

// The sales screen. Built with no order edit map it opens a new sale with an
// empty cart; with one it reopens that stored sale for editing.
class HomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit HomeScreen(std::optional<Json> orderEditMap = std::nullopt, QWidget* parent = nullptr);

    const std::optional<Json>& orderEditMap() const { return m_orderEditMap; }

    // Registers the route through which the navigator builds this screen.
    static void registerRoute();

private:
    std::optional<Json> m_orderEditMap;
};
