#pragma once

#include <stdexcept>
#include <string>

// A failed statement. Carries SQLite's primary and extended result codes so
// callers can tell a refused key apart from other failures.
class SqlError : public std::runtime_error {
public:
    SqlError(const std::string& message, int code = 1, int extendedCode = 1)
        : std::runtime_error(message), m_code(code), m_extendedCode(extendedCode) {}

    int code() const { return m_code; }
    int extendedCode() const { return m_extendedCode; }
    // Any constraint refused the write (key, NOT NULL, CHECK, ...).
    bool isConstraint() const;
    // A primary-key or unique constraint refused the write.
    bool isKeyViolation() const;

private:
    int m_code;
    int m_extendedCode;
};
