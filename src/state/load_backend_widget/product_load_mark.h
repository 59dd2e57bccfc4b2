#pragma once

#include <string>

class Settings;

// Whether a product load wrote records and did not finish, for whatever
// reason (a close, a kill, a power cut): the catalogue may then be half
// stored, with products that have no variation or location. The mark is
// written to this till's settings file before a load's first record and
// taken down once the store holds every record of a load's non-empty fetch
// (ProductLoadTally asks it); it is
// not kept in the store, which on SQL Server every till shares. A load that
// wrote nothing (a refused second load, a failed fetch) leaves the mark as
// it found it.
class ProductLoadMark {
public:
    // This process's settings when null.
    explicit ProductLoadMark(Settings* settings = nullptr);
    ProductLoadMark(const ProductLoadMark&) = delete;
    ProductLoadMark& operator=(const ProductLoadMark&) = delete;
    // A load still running here is taken as ended part-way.
    ~ProductLoadMark();

    // The load is about to write its first record: the mark is on disk
    // before it.
    void writing();
    // The load ended; `whole` when the store holds every record it fetched,
    // which were some; `wrote` when any record was written.
    void ended(bool whole, bool wrote);

    // True while the mark is up.
    static bool isRaised(Settings* settings = nullptr);
    // What the till says of a cut load, with what to do on the store in use;
    // empty while the mark is down.
    static std::string notice(Settings* settings = nullptr);
    // What the till says of a cut load on the local store or on SQL Server.
    static std::string noticeFor(bool onSqlServer);

private:
    Settings* m_settings;
    bool m_writing = false;
};
