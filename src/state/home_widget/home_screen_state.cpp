/*
 * Sets up the sale behind the sales screen and turns two Control shortcuts into navigation. The
 * constructor reads the optional edit map into order values and builds the session from them, and
 * the shortcuts go through whichever shell events apply at that moment.
 */
#include "state/home_widget/home_screen_state.h"

#include "helpers/log.h"
#include "shell/route_names.h"
#include "shell/shell_events.h"

#include <Qt>

HomeScreenState::HomeScreenState(std::optional<Json> orderEditMap, QObject* parent)
    : HomeScreenState(std::move(orderEditMap), Collaborators{}, parent) {}

HomeScreenState::HomeScreenState(std::optional<Json> orderEditMap, Collaborators with, QObject* parent)
    : QObject(parent), m_with(with) {
    OrderEdit values;
    if (orderEditMap) {
        Log::line("🚀 Editing order: " + orderEditMap->dump());
        // The map is moved from here, so the log line above has to come first. Without a map the
        // values stay as default-constructed.
        values = OrderEdit::fromMap(std::move(*orderEditMap));
    }
    m_session = new SaleSession(std::move(values), m_with.settings, m_with.routine, m_with.shell, this);
}

ShellEvents& HomeScreenState::shell() const {
    return m_with.shell ? *m_with.shell : ShellEvents::installed();
}

bool HomeScreenState::handleShortcut(int key, bool controlHeld) {
    if (!controlHeld)
        return false;
    if (key == Qt::Key_L) {
        shell().goTo({RouteNames::loadBackendDataScreen, nullptr});
        return true;
    }
    if (key == Qt::Key_S) {
        shell().goTo({RouteNames::settingsScreen, nullptr});
        return true;
    }
    return false;
}
