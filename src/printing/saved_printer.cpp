/*
 * Wraps a printer's JSON object and reads it leniently, so a missing or mistyped member gives a
 * default instead of an exception. Records come from the settings as texts through loadAll and go
 * back through saveAll. The setters change only the object in memory, so a change lasts only once
 * saveAll is called, and that call writes just the records it is given.
 */
#include "printing/saved_printer.h"

#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"

#include <cctype>
#include <charconv>

namespace {

std::string trimmed(const std::string& text) {
    size_t from = 0, to = text.size();
    // The cast matters: std::isspace is undefined for negative values, which bytes of UTF-8 text
    // can be where char is signed.
    while (from < to && std::isspace(static_cast<unsigned char>(text[from])))
        ++from;
    while (to > from && std::isspace(static_cast<unsigned char>(text[to - 1])))
        --to;
    return text.substr(from, to - from);
}

// The text a value reads as: a text itself, anything else its JSON form.
std::string textForm(const Json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

} // namespace

// The accessors and setters rely on the record being an object, as setting a key on another kind
// of value, such as a number, would throw.
SavedPrinter::SavedPrinter(Json record) : m_record(record.is_object() ? std::move(record) : Json::object()) {}

SavedPrinter SavedPrinter::installed(const std::string& name) {
    Json record = Json::object();
    record["name"] = name;
    record["vendorId"] = nullptr;
    record["productId"] = nullptr;
    return SavedPrinter(std::move(record));
}

SavedPrinter SavedPrinter::network(const std::string& ip, long long port) {
    Json record = Json::object();
    record["name"] = networkName;
    record["ip"] = ip;
    record["port"] = port;
    record["vendorId"] = "No Vendor";
    record["productId"] = "No Product Id";
    return SavedPrinter(std::move(record));
}

std::optional<SavedPrinter> SavedPrinter::fromText(const std::string& text) {
    Json value = JsonUtil::parseOrDiscard(text);
    if (value.is_discarded() || !value.is_object())
        return std::nullopt;
    return SavedPrinter(std::move(value));
}

std::vector<SavedPrinter> SavedPrinter::loadAll() {
    std::vector<SavedPrinter> printers;
    const auto texts = Settings::instance().getStringList(SettingsKeys::savedPrinters);
    if (!texts)
        return printers;
    for (const auto& text : *texts) {
        if (auto printer = fromText(text))
            printers.push_back(std::move(*printer));
        else
            Log::line("❌ Skipping a saved printer that is not a JSON object: " + text);
    }
    return printers;
}

void SavedPrinter::saveAll(const std::vector<SavedPrinter>& printers) {
    std::vector<std::string> texts;
    texts.reserve(printers.size());
    for (const auto& printer : printers)
        texts.push_back(printer.toText());
    Settings::instance().setStringList(SettingsKeys::savedPrinters, texts);
}

std::string SavedPrinter::name() const {
    auto it = m_record.find("name");
    return it != m_record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The text form is tested, so an address of blanks does not make a network record, nor does a null
// one.
bool SavedPrinter::isNetwork() const {
    auto it = m_record.find("ip");
    return it != m_record.end() && !it->is_null() && !trimmed(textForm(*it)).empty();
}

std::string SavedPrinter::ip() const {
    auto it = m_record.find("ip");
    return it != m_record.end() && !it->is_null() ? textForm(*it) : std::string();
}

std::string SavedPrinter::label() const {
    if (isNetwork())
        return trimmed(ip()) + ":" + std::to_string(port());
    return name();
}

long long SavedPrinter::port() const {
    auto it = m_record.find("port");
    if (it == m_record.end())
        return defaultPort;
    // Both the number 9101 and the text " 9101 " give 9101; null reads as "null" and gives the
    // default.
    return wholeNumber(textForm(*it)).value_or(defaultPort);
}

void SavedPrinter::setKitchen(bool on) {
    m_record["kitchen"] = on;
    // With the key gone, switching the flag on again starts from the caller's `missing` count, not
    // the old one.
    if (!on)
        m_record.erase("kitchenCopies");
}

void SavedPrinter::setCustomer(bool on) {
    m_record["customer"] = on;
    if (!on)
        m_record.erase("customerCopies");
}

bool SavedPrinter::flag(const char* key) const {
    auto it = m_record.find(key);
    return it != m_record.end() && it->is_boolean() && it->get<bool>();
}

// Stricter than port(): the text "2" and the number 2.0 both count as missing.
long long SavedPrinter::copies(const char* key, long long missing) const {
    auto it = m_record.find(key);
    return it != m_record.end() && it->is_number_integer() ? it->get<long long>() : missing;
}

// An emptied field is stored as 0, which is a real count, so `missing` no longer applies to it.
long long SavedPrinter::copiesFromText(const std::string& text) {
    return wholeNumber(text).value_or(0);
}

std::optional<long long> SavedPrinter::wholeNumber(const std::string& text) {
    const std::string t = trimmed(text);
    // std::from_chars accepts no leading plus, so it is stepped over here: "+5" gives 5.
    const char* begin = t.data() + (!t.empty() && t[0] == '+' ? 1 : 0);
    long long value = 0;
    auto [end, error] = std::from_chars(begin, t.data() + t.size(), value);
    // Each test has its case: a value too large sets the error, "5x" stops before the end, and a
    // lone "+" leaves nothing to read.
    if (error != std::errc() || end != t.data() + t.size() || begin == end)
        return std::nullopt;
    return value;
}
