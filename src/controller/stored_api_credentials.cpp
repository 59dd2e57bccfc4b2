/*
 * Passes on the controller's task unawaited, so this object should outlive it.
 */
#include "controller/stored_api_credentials.h"

QCoro::Task<std::string> StoredApiCredentials::authData() {
    return m_controller.getAuthData();
}
