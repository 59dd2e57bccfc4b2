/*
 * Runs T-SQL over ODBC and turns results into JSON rows. Opening a session allocates the
 * environment, then the connection, and the destructor releases them in reverse. Each query or
 * execute makes its own statement object, which binds the arguments, runs the text and walks
 * through the results before its handle is freed. ODBC return codes that signal failure are turned
 * into MSSQLError with the diagnostics of the handle concerned. Text crosses the ODBC border as
 * UTF-16 and is UTF-8 on this side.
 */
#include "database/mssql/odbc_session.h"

#include "database/mssql/mssql_error.h"
#include "database/mssql/mssql_values.h"

#include <QString>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

std::u16string toUtf16(const std::string& text) {
    return QString::fromStdString(text).toStdU16String();
}

// The length counts UTF-16 units, not bytes.
std::string fromUtf16(const SQLWCHAR* text, size_t length) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), static_cast<qsizetype>(length))
        .toStdString();
}

// Collects the diagnostic records of a handle into one error. Warnings
// (SQLSTATE class 01) are left out when there is a real error beside them.
[[noreturn]] void fail(SQLSMALLINT handleType, SQLHANDLE handle, const std::string& fallback) {
    std::string errors, warnings, state;
    long native = 0;
    // Diagnostic records are numbered from 1; the loop ends when the driver has no record with the
    // next number.
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR sqlState[6] = {};
        SQLINTEGER nativeError = 0;
        SQLWCHAR message[2048];
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(handleType, handle, i, sqlState, &nativeError, message,
                                            static_cast<SQLSMALLINT>(std::size(message)), &length);
        if (!SQL_SUCCEEDED(rc))
            break;
        const std::string thisState = fromUtf16(sqlState, 5);
        // The driver reports the full length even when it had to cut the message, so the length is
        // capped at the 2047 units that fit beside the terminator.
        const std::string text = fromUtf16(message, std::min<size_t>(length, std::size(message) - 1));
        std::string& into = thisState.rfind("01", 0) == 0 ? warnings : errors;
        // State and native code come from the first real error. With warnings alone they stay
        // empty and 0.
        if (&into == &errors && state.empty()) {
            state = thisState;
            native = nativeError;
        }
        into += (into.empty() ? "" : " ") + text;
    }
    const std::string text = !errors.empty() ? errors : !warnings.empty() ? warnings : fallback;
    throw MSSQLError(text, native, state);
}

// SQL_NO_DATA passes because it is no failure: ODBC 3 returns it for an UPDATE or DELETE that
// matched no row. Success with warnings passes too.
void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* what) {
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        fail(handleType, handle, what);
}

// Owns one statement handle together with the buffers bound to it. It cannot be copied, since two
// owners would free the same handle. It is meant for one run: bound addresses point into its
// vectors.
class Statement {
public:
    explicit Statement(SQLHDBC dbc) {
        check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &m_handle), SQL_HANDLE_DBC, dbc,
              "Cannot allocate a statement");
    }
    ~Statement() { SQLFreeHandle(SQL_HANDLE_STMT, m_handle); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void run(const std::string& sql, const SqlArgs& args) {
        // Buffers must stay put until the statement has run.
        m_texts.reserve(args.size());
        // Both vectors get their final size before the first bind, because ODBC keeps the
        // addresses of their elements and reads them only on execution. The same holds for the
        // reserve above: a growing vector would move its strings, and short ones keep their
        // characters inside the string object.
        m_numbers.resize(args.size());
        m_indicators.resize(args.size());
        for (size_t i = 0; i < args.size(); ++i)
            bind(static_cast<SQLUSMALLINT>(i + 1), args[i], i);
        std::u16string text = toUtf16(sql);
        const SQLRETURN rc = SQLExecDirectW(m_handle, reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS);
        check(rc, SQL_HANDLE_STMT, m_handle, "The statement failed");
    }

    // Moves to the next result; false when there is none.
    bool nextResult() {
        const SQLRETURN rc = SQLMoreResults(m_handle);
        if (rc == SQL_NO_DATA)
            return false;
        check(rc, SQL_HANDLE_STMT, m_handle, "Reading the next result failed");
        return true;
    }

    // 0 means that the current result has no columns, as after an INSERT without OUTPUT.
    int columnCount() {
        SQLSMALLINT count = 0;
        check(SQLNumResultCols(m_handle, &count), SQL_HANDLE_STMT, m_handle, "Reading the result failed");
        return count;
    }

    // ODBC gives -1 when the count is not known, so callers must not add it blindly.
    long long rowCount() {
        SQLLEN count = 0;
        check(SQLRowCount(m_handle, &count), SQL_HANDLE_STMT, m_handle, "Reading the row count failed");
        return count;
    }

    Rows fetchAll(int columns);

private:
    void bind(SQLUSMALLINT position, const Json& value, size_t index);
    Json cell(SQLUSMALLINT column, int kind);

    SQLHSTMT m_handle = nullptr;
    // Holds an entry for each text argument only, while the two vectors below have one slot for
    // every argument.
    std::vector<std::u16string> m_texts;
    std::vector<std::int64_t> m_numbers; // also holds doubles, bit for bit
    std::vector<SQLLEN> m_indicators;
};

// Binds one argument by its JSON kind. The position counts from 1 as ODBC does, and index is the
// same argument counted from 0.
void Statement::bind(SQLUSMALLINT position, const Json& value, size_t index) {
    SQLLEN& indicator = m_indicators[index];
    void* number = &m_numbers[index];
    SQLRETURN rc;
    switch (value.type()) {
    case Json::value_t::null:
        // The indicator alone makes the value NULL; the number slot only lends a valid address and
        // is not read.
        indicator = SQL_NULL_DATA;
        rc = SQLBindParameter(m_handle, position, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0, number, 0,
                              &indicator);
        break;
    case Json::value_t::boolean:
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        // A value above 9223372036854775807 would turn negative in the signed 64-bit slot, so it
        // is refused before the conversion.
        if (value.is_number_unsigned() &&
            value.get<unsigned long long>() > static_cast<unsigned long long>(INT64_MAX))
            throw MSSQLError("Integer value too large for the database: " + value.dump());
        m_numbers[index] = value.is_boolean() ? (value.get<bool>() ? 1 : 0) : value.get<std::int64_t>();
        indicator = 0;
        rc = SQLBindParameter(m_handle, position, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, number, 0,
                              &indicator);
        break;
    case Json::value_t::number_float: {
        const double d = value.get<double>();
        static_assert(sizeof(double) == sizeof(std::int64_t));
        // Copies the bits of the double unchanged into the integer slot; SQL_C_DOUBLE tells the
        // driver to read them as a double again.
        std::memcpy(number, &d, sizeof d);
        indicator = 0;
        rc = SQLBindParameter(m_handle, position, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, number, 0,
                              &indicator);
        break;
    }
    case Json::value_t::string: {
        m_texts.push_back(toUtf16(value.get_ref<const std::string&>()));
        auto& text = m_texts.back();
        // Column size counts UTF-16 units and the indicator counts bytes: "abc" has size 3,
        // indicator 6 and a buffer of 8 bytes with its terminator. An empty text is declared with
        // size 1, and its indicator of 0 says that it carries nothing.
        const SQLULEN chars = std::max<SQLULEN>(1, text.size());
        indicator = static_cast<SQLLEN>(text.size() * sizeof(char16_t));
        // An nvarchar(n) holds at most 4000 units, so a text of 4001 is bound as the long type.
        rc = SQLBindParameter(m_handle, position, SQL_PARAM_INPUT, SQL_C_WCHAR,
                              chars > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR, chars, 0, text.data(),
                              indicator + static_cast<SQLLEN>(sizeof(char16_t)), &indicator);
        break;
    }
    default:
        throw MSSQLError("Invalid argument " + value.dump() + ": lists and maps cannot be stored");
    }
    check(rc, SQL_HANDLE_STMT, m_handle, "Binding a value failed");
}

enum Kind { Integer, Real, Timestamp, Text };

// Picks how a column is read. A decimal without decimal places counts as whole, so decimal(10,0)
// gives 5 where decimal(10,2) gives 5.0. Bits become 0 or 1, plain dates are read as timestamps at
// midnight, and types not listed, such as times, come as text.
int kindOf(SQLSMALLINT type, SQLSMALLINT digits) {
    switch (type) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
        return Integer;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return digits == 0 ? Integer : Real;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return Real;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return Timestamp;
    default:
        return Text;
    }
}

// Reads one column of the current row. The indicator has to be tested before the value is used,
// because a NULL leaves the target variable unset by the driver.
Json Statement::cell(SQLUSMALLINT column, int kind) {
    SQLLEN indicator = 0;
    switch (kind) {
    case Integer: {
        SQLBIGINT v = 0;
        check(SQLGetData(m_handle, column, SQL_C_SBIGINT, &v, 0, &indicator), SQL_HANDLE_STMT, m_handle,
              "Reading a value failed");
        return indicator == SQL_NULL_DATA ? Json(nullptr) : Json(static_cast<long long>(v));
    }
    case Real: {
        double v = 0;
        check(SQLGetData(m_handle, column, SQL_C_DOUBLE, &v, 0, &indicator), SQL_HANDLE_STMT, m_handle,
              "Reading a value failed");
        return indicator == SQL_NULL_DATA ? Json(nullptr) : Json(v);
    }
    case Timestamp: {
        SQL_TIMESTAMP_STRUCT ts{};
        check(SQLGetData(m_handle, column, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &indicator), SQL_HANDLE_STMT,
              m_handle, "Reading a value failed");
        if (indicator == SQL_NULL_DATA)
            return nullptr;
        // ODBC gives the fraction in nanoseconds: 123456700 becomes 123456 microseconds.
        return MSSQLValues::dateTimeText(ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second,
                                         static_cast<int>(ts.fraction / 1000));
    }
    default: {
        std::u16string text;
        char16_t buffer[2048];
        // Each call continues where the last one stopped, so a long text arrives in pieces of up
        // to 2047 units, each followed by a terminator.
        for (;;) {
            const SQLRETURN rc = SQLGetData(m_handle, column, SQL_C_WCHAR, buffer, sizeof buffer, &indicator);
            if (rc == SQL_NO_DATA)
                break;
            check(rc, SQL_HANDLE_STMT, m_handle, "Reading a value failed");
            if (indicator == SQL_NULL_DATA)
                return nullptr;
            const size_t room = std::size(buffer) - 1;
            // The indicator tells the bytes that were left before this call, not the bytes
            // delivered. For 5000 units it is 10000, 5906 and 1812, so the pieces are 2047, 2047
            // and 906 units. SQL_NO_TOTAL means the rest is unknown and the buffer is full.
            const size_t got = (indicator == SQL_NO_TOTAL || static_cast<size_t>(indicator) / 2 > room)
                                   ? room
                                   : static_cast<size_t>(indicator) / 2;
            text.append(buffer, got);
            // Plain success means that the last piece fitted; a cut piece returns success with
            // information and needs another call.
            if (rc == SQL_SUCCESS)
                break;
        }
        // Converted only once the pieces are joined, since a character made of two UTF-16 units
        // may be split between them.
        return QString::fromStdU16String(text).toStdString();
    }
    }
}

// Names and kinds are looked up once for the result set and then used for every row.
Rows Statement::fetchAll(int columns) {
    std::vector<std::string> names;
    std::vector<int> kinds;
    for (int c = 1; c <= columns; ++c) {
        SQLWCHAR name[512];
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        check(SQLDescribeColW(m_handle, static_cast<SQLUSMALLINT>(c), name,
                              static_cast<SQLSMALLINT>(std::size(name)), &nameLength, &type, &size, &digits,
                              &nullable),
              SQL_HANDLE_STMT, m_handle, "Reading the result failed");
        names.push_back(fromUtf16(name, std::min<size_t>(nameLength, std::size(name) - 1)));
        kinds.push_back(kindOf(type, digits));
    }
    Rows rows;
    for (;;) {
        const SQLRETURN rc = SQLFetch(m_handle);
        if (rc == SQL_NO_DATA)
            break;
        check(rc, SQL_HANDLE_STMT, m_handle, "Reading a row failed");
        Json row = Json::object();
        // Columns are read from left to right, the order that ODBC drivers can be relied on to
        // support for SQLGetData. Names are the keys of the row, so when two columns share a name
        // the later one replaces the earlier.
        for (int c = 0; c < columns; ++c)
            row[names[c]] = cell(static_cast<SQLUSMALLINT>(c + 1), kinds[c]);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

std::unique_ptr<OdbcSession> OdbcSession::open(const std::string& connectionString, int loginTimeoutSeconds) {
    std::unique_ptr<OdbcSession> session(new OdbcSession);
    SQLHENV env = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        throw MSSQLError("Cannot allocate an ODBC environment");
    // Each handle is stored in the session as soon as it exists, so the destructor frees it if a
    // later step throws.
    session->m_env = env;
    // The ODBC version has to be set before a connection handle can be allocated from the
    // environment.
    check(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
          SQL_HANDLE_ENV, env, "Cannot select ODBC 3");
    SQLHDBC dbc = nullptr;
    check(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), SQL_HANDLE_ENV, env,
          "Cannot allocate an ODBC connection");
    session->m_dbc = dbc;
    // The timeout applies to the login, so it must be set before connecting.
    SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(loginTimeoutSeconds)), 0);
    std::u16string text = toUtf16(connectionString);
    const SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS,
                                           nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    // The text held the password: do not leave it in freed memory.
    std::fill(text.begin(), text.end(), u'\0');
    if (!SQL_SUCCEEDED(rc)) {
        // The diagnostics belong to the connection handle and have to be read before it is freed.
        // Clearing m_dbc then keeps the destructor from disconnecting and freeing it a second
        // time.
        try {
            fail(SQL_HANDLE_DBC, dbc, "Cannot connect to the database");
        } catch (...) {
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
            session->m_dbc = nullptr;
            throw;
        }
    }
    return session;
}

OdbcSession::~OdbcSession() {
    // An open transaction is rolled back first, because ODBC refuses to disconnect while one is
    // active. The environment goes last, as it cannot be freed while a connection handle still
    // exists.
    if (m_dbc) {
        if (m_inTransaction)
            SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK);
        SQLDisconnect(m_dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    }
    if (m_env)
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
}

Rows OdbcSession::query(const std::string& sql, const SqlArgs& args) {
    Statement statement(m_dbc);
    statement.run(sql, args);
    Rows rows;
    bool found = false;
    do {
        const int columns = statement.columnCount();
        // Only the first result with columns is kept, even when it has no rows; a leading result
        // that merely counts rows is passed over.
        if (columns > 0 && !found) {
            rows = statement.fetchAll(columns);
            found = true;
        }
        // Later results are read too, so an error raised after the rows is not lost.
    } while (statement.nextResult());
    return rows;
}

long long OdbcSession::execute(const std::string& sql, const SqlArgs& args) {
    Statement statement(m_dbc);
    statement.run(sql, args);
    long long changed = 0;
    do {
        const long long count = statement.rowCount();
        // Counts of a batch are added up, so an UPDATE of 3 rows and a DELETE of 2 give 5. The
        // test leaves out the -1 of a result without a count.
        if (count > 0)
            changed += count;
    } while (statement.nextResult());
    return changed;
}

void OdbcSession::begin() {
    // ODBC has no call to begin a transaction: with autocommit off, the next statement starts one.
    // The flag is set only after this succeeded.
    check(SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
          SQL_HANDLE_DBC, m_dbc, "Cannot begin a transaction");
    m_inTransaction = true;
}

void OdbcSession::endTransaction(bool commit) {
    // Without an open transaction, commit and rollback do nothing, so a rollback after a finished
    // transaction is harmless.
    if (!m_inTransaction)
        return;
    // The flag is cleared and autocommit is switched back on before the outcome is checked, so
    // these steps are also taken when the commit or rollback fails and throws.
    m_inTransaction = false;
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_dbc, commit ? SQL_COMMIT : SQL_ROLLBACK);
    SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    check(rc, SQL_HANDLE_DBC, m_dbc, commit ? "Commit failed" : "Rollback failed");
}

void OdbcSession::commit() {
    endTransaction(true);
}

void OdbcSession::rollback() {
    endTransaction(false);
}
