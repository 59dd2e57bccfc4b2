#pragma once

#include "database/catalogue_store.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <vector>

class ProductController;

// What a product load's store answered, record by record, and what the store
// holds of those records once the load has run: whether the load stored the
// whole catalogue (which takes the cut-load mark down) and what the tab says
// when it did not. The answers alone cannot tell it: SQL Server words a record
// it already holds and a lost connection alike, as error maps.
class ProductLoadTally {
public:
    // A record's answer: its status map, none for a link skipped on purpose.
    void answered(CatalogueKey key, const std::optional<Json>& answer);
    long long records() const { return static_cast<long long>(m_keys.size()); }
    // How many answers said the record was written.
    long long written() const { return m_written; }

    // Asks the store which of the records it holds now. Never throws: when
    // the store cannot be read, the records whose answer was an error count
    // as missing and the load is not taken as whole.
    QCoro::Task<void> check(ProductController& controller);

    // After check: there were records and the store holds every one.
    bool whole() const;
    long long missing() const { return m_missing; }
    // After check: what the till says once of the records not stored (how
    // many, and the store's first error text for one of them); empty when
    // the load is whole or had no records.
    std::string missingText() const;

private:
    std::vector<CatalogueKey> m_keys;
    std::vector<std::optional<std::string>> m_errors; // per record, the error answer's text
    long long m_written = 0;
    bool m_checked = false;
    long long m_missing = 0;
    std::optional<std::string> m_reason;     // the first error text of a missing record
    std::optional<std::string> m_unreadable; // why the store could not be asked
};
