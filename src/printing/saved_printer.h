#pragma once

#include "helpers/json.h"

#include <optional>
#include <string>
#include <vector>

// One entry of the `saved_printers` setting: a JSON object kept exactly as it
// was written (key order, unknown keys), read through typed accessors that
// carry the defaults for missing keys.
class SavedPrinter {
public:
    static constexpr int defaultPort = 9100;
    // The name every network record carries.
    static constexpr const char* networkName = "IP Printer";

    SavedPrinter() : m_record(Json::object()) {}
    // A value that is not an object counts as an empty record.
    explicit SavedPrinter(Json record);

    // {name, vendorId, productId}: the installed printers' list carries no ids.
    static SavedPrinter installed(const std::string& name);
    // {name, ip, port, vendorId, productId}: the address is kept as typed.
    static SavedPrinter network(const std::string& ip, long long port);
    // One entry of the setting; nothing when it is not a JSON object.
    static std::optional<SavedPrinter> fromText(const std::string& text);
    std::string toText() const { return m_record.dump(); }
    const Json& json() const { return m_record; }

    // The records of the setting in saved order; entries that are not JSON
    // objects are skipped with a console line.
    static std::vector<SavedPrinter> loadAll();
    static void saveAll(const std::vector<SavedPrinter>& printers);

    std::string name() const;
    // A record with an address that is not blank after trimming.
    bool isNetwork() const;
    // The address as typed (untrimmed).
    std::string ip() const;
    // The port's text form read as a whole number; 9100 when missing or not one.
    long long port() const;
    // The printer as a message names it: a network record by its address
    // (trimmed) and port, such as "192.168.1.50:9100", as every network
    // record has the same name; any other by its name.
    std::string label() const;

    // True only for the JSON value true.
    bool kitchen() const { return flag("kitchen"); }
    bool customer() const { return flag("customer"); }
    bool active() const { return flag("active"); }
    // Copies of each ticket; `missing` when the key is absent or not a whole
    // number (invoice printing takes 1, the sample print 0).
    long long kitchenCopies(long long missing) const { return copies("kitchenCopies", missing); }
    long long customerCopies(long long missing) const { return copies("customerCopies", missing); }

    // Switching Kitchen or Customer off drops its copies. A new key goes to the
    // end, so the flags stand in the order they were first switched.
    void setKitchen(bool on);
    void setCustomer(bool on);
    void setActive(bool on) { m_record["active"] = on; }
    // The copies field's text: a whole number, anything else stores 0.
    void setKitchenCopiesText(const std::string& text) { m_record["kitchenCopies"] = copiesFromText(text); }
    void setCustomerCopiesText(const std::string& text) { m_record["customerCopies"] = copiesFromText(text); }

    // A whole number written alone (blanks around it and a leading "+"
    // allowed), as a typed port, copies field or stored id holds it.
    static std::optional<long long> wholeNumber(const std::string& text);

private:
    bool flag(const char* key) const;
    long long copies(const char* key, long long missing) const;
    static long long copiesFromText(const std::string& text);

    Json m_record;
};
