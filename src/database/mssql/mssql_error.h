#pragma once

#include <stdexcept>
#include <string>

// A failure reported by the SQL Server client. what() is the cleaned text that
// the stores put into their messages: the driver's message without the
// driver-manager, driver and server prefixes, trimmed. The raw text, SQL
// Server's error number and the SQLSTATE stay available for callers that must
// tell failures apart (2627 duplicate key, 515 NULL refused, ...).
class MSSQLError : public std::runtime_error {
public:
    MSSQLError(const std::string& rawText, long nativeError = 0, std::string sqlState = {});

    const std::string& rawText() const { return m_raw; }
    long nativeError() const { return m_native; }
    const std::string& sqlState() const { return m_state; }

    // Removes every "[Microsoft][ODBC Driver 18 for SQL Server]", then every
    // "Message: ", "[SQL Server]", "[unixODBC]" and "[FreeTDS]", and trims.
    static std::string clean(std::string text);

    // SQL Server's error numbers that callers branch on.
    static constexpr long duplicateKey = 2627;
    static constexpr long nullRefused = 515;
    static constexpr long explicitIdentity = 544;

private:
    std::string m_raw;
    long m_native;
    std::string m_state;
};
