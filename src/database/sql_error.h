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
    // SQLite found the file malformed or not a database at all.
    bool isDamaged() const;

    // The words every error about a damaged file starts with.
    static constexpr const char* damagedPrefix = "The database file is damaged: ";
    // The error for a damaged file, SQLite's own words after the prefix.
    static SqlError damaged(const std::string& reason, int code, int extendedCode);

    // Called inside a catch block: rethrows the error being handled when it
    // says the file is damaged, so no store hands that on as an empty answer.
    static void passOnDamage(const std::exception& e);

private:
    int m_code;
    int m_extendedCode;
};
