#include "state/load_backend_widget/product_load_mark.h"

#include "database/stores.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"

namespace {

// The loads of this process that are writing now (the tab's buttons stay
// live, so two may interleave), and what the mark was before the first of
// them began. The mark comes down when the last of them ends, if any of
// them stored the whole catalogue.
struct Writers {
    int running = 0;
    bool raisedBefore = false;
    bool anyWhole = false;
    bool anyWrote = false;
};

Writers& writers() {
    static Writers state;
    return state;
}

Settings& settingsOf(Settings* settings) {
    return settings ? *settings : Settings::instance();
}

} // namespace

ProductLoadMark::ProductLoadMark(Settings* settings) : m_settings(&settingsOf(settings)) {}

ProductLoadMark::~ProductLoadMark() {
    if (m_writing)
        ended(false, true);
}

void ProductLoadMark::writing() {
    if (m_writing)
        return;
    m_writing = true;
    Writers& all = writers();
    if (all.running++ == 0) {
        all.raisedBefore = isRaised(m_settings);
        all.anyWhole = false;
        all.anyWrote = false;
    }
    // On disk before the first record: a kill right after that write
    // still finds it at the next start.
    m_settings->setBool(SettingsKeys::productLoadCut, true);
    m_settings->flush();
}

void ProductLoadMark::ended(bool whole, bool wrote) {
    if (!m_writing)
        return;
    m_writing = false;
    Writers& all = writers();
    all.anyWhole = all.anyWhole || whole;
    all.anyWrote = all.anyWrote || wrote;
    if (--all.running > 0)
        return;
    const bool raised = all.anyWhole ? false : all.anyWrote || all.raisedBefore;
    if (raised)
        return;
    m_settings->remove(SettingsKeys::productLoadCut);
    m_settings->flush();
}

bool ProductLoadMark::isRaised(Settings* settings) {
    return settingsOf(settings).getBool(SettingsKeys::productLoadCut, false);
}

std::string ProductLoadMark::notice(Settings* settings) {
    if (!isRaised(settings))
        return {};
    // The advice for the store family in use.
    std::string local = noticeFor(false);
    std::string server = noticeFor(true);
    return Stores::chosen(local, server);
}

std::string ProductLoadMark::noticeFor(bool onSqlServer) {
    const std::string cut = "The last product load was cut short: the product catalogue may be only partly "
                            "stored, with products that have no price or variation. ";
    if (onSqlServer)
        // "Delete All" there empties the catalogue of every till on the
        // server; a new load goes on past the records already stored.
        return cut +
               "On the Product tab of Load Data, press \"Load From Online\" again: it stores what is "
               "missing. Leave \"Delete All\" alone: it empties the catalogue of every till on this SQL "
               "Server.";
    return cut + "On the Product tab of Load Data, press \"Delete All\", then \"Load From Online\".";
}
