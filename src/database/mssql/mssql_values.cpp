/*
 * Converts values between the forms used by SQL Server, the JSON answers and the stores. Rows
 * become one JSON text and are read back from it, date-times get one fixed layout, and names pass
 * through base64. Both date-time functions end in the same formatter, so a value looks the same
 * whether it came as fields or as text. The functions share no state.
 */
#include "database/mssql/mssql_values.h"

#include "helpers/base64_text.h"
#include "helpers/date_time.h"
#include "helpers/log.h"
#include "helpers/outside_json.h"

#include <QByteArray>

#include <cstdio>
#include <iterator>
#include <stdexcept>

namespace MSSQLValues {

std::string answerText(const Rows& rows) {
    if (rows.empty())
        return {};
    Json array = Json::array();
    for (const auto& row : rows)
        array.push_back(row);
    return array.dump();
}

Rows answerRows(const std::string& text, const char* errorLine) {
    if (text.empty())
        return {};
    try {
        Json list = JsonUtil::parseOutside(text);
        // A valid JSON text that is not a list is thrown into the handler below, so it ends like a
        // parse error: one console line and no rows.
        if (!list.is_array())
            throw JsonKindError(std::string("expected a list, got ") + list.type_name());
        return Rows(std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    } catch (const std::exception& e) {
        Log::line(errorLine + std::string(e.what()));
        return {};
    }
}

std::string statementAnswer(long long rowsChanged) {
    return "Success: " + std::to_string(rowsChanged) + (rowsChanged == 1 ? " row" : " rows") + " affected";
}

// Micros must lie in 0 to 999999. 123456 gives ".123" and then "456", while 120000 gives ".120"
// alone.
std::string dateTimeText(int year, int month, int day, int hour, int minute, int second, int micros) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", year, month, day, hour, minute,
                  second, micros / 1000);
    std::string text = buffer;
    if (micros % 1000 != 0) {
        std::snprintf(buffer, sizeof buffer, "%03d", micros % 1000);
        text += buffer;
    }
    return text;
}

std::optional<std::string> dateTimeText(std::string_view text) {
    // The parser checks the form; the wall-clock fields are taken as written.
    if (!DateTime::parse(text))
        return std::nullopt;
    // The fields are read at fixed positions, so leading blanks have to go before the year can
    // start at 0.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    // Reads up to len digits and stops at the end of the text. It does not test for digits itself
    // and relies on the parse above.
    auto number = [&](size_t pos, size_t len) {
        int v = 0;
        for (size_t i = pos; i < pos + len && i < text.size(); ++i)
            v = v * 10 + (text[i] - '0');
        return v;
    };
    int hour = 0, minute = 0, second = 0, micros = 0;
    if (text.size() > 10 && (text[10] == 'T' || text[10] == 't' || text[10] == ' ')) {
        hour = number(11, 2);
        minute = number(14, 2);
        // Seconds are optional: "2024-01-02T03:04" keeps second and micros at 0.
        if (text.size() > 16 && text[16] == ':') {
            second = number(17, 2);
            size_t pos = 19;
            if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
                ++pos;
                int digits = 0;
                // Digits after the sixth are passed over, so the fraction is cut and not rounded:
                // ".1234567" gives 123456.
                for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos)
                    if (digits < 6) {
                        micros = micros * 10 + (text[pos] - '0');
                        ++digits;
                    }
                // Scales a short fraction up to microseconds: ".5" is read as 5 and becomes
                // 500000.
                for (; digits < 6; ++digits)
                    micros *= 10;
            }
        }
    }
    return dateTimeText(number(0, 4), number(5, 2), number(8, 2), hour, minute, second, micros);
}

std::string escapeString(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\'')
            out += '\'';
        out += c;
    }
    return out;
}

std::string toBase64(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size())).toBase64().toStdString();
}

void decodeBase64Columns(Json& rows, const std::vector<std::string>& columns,
                         const DecodeFailure& onFailure) {
    if (!rows.is_array())
        return;
    for (auto& row : rows) {
        if (!row.is_object())
            continue;
        for (const auto& column : columns) {
            auto it = row.find(column);
            if (it == row.end() || !it->is_string())
                continue;
            // The value is replaced only once decoding has returned, which is why a failure leaves
            // the stored text as it was. Columns named earlier in the list are already decoded in
            // the row that onFailure sees.
            try {
                *it = Base64Text::fromBase64(it->get_ref<const std::string&>());
            } catch (const std::exception& e) {
                if (onFailure)
                    onFailure(row, column, e.what());
            }
        }
    }
}

} // namespace MSSQLValues
