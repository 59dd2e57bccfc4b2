#pragma once

#include "api/api_credentials.h"
#include "controller/auth_requirements_controller.h"

// The back-office credentials as the chosen store holds them, for the api
// clients.
class StoredApiCredentials : public ApiCredentials {
public:
    QCoro::Task<std::string> authData() override;

private:
    AuthRequirementsController m_controller;
};
