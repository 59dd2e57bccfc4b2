#pragma once

#include "database/reference_store.h"
#include "database/schema/reference_columns.h"

#include <QCoro/QCoroTask>

#include <string>
#include <vector>

// One reference-data kind as its controller sees it: its download texts, the
// description its stores write, its REST client's fetch and the quirks that
// set it apart. The eleven kinds are listed side by side in ReferenceKinds.
template <typename Record> struct ReferenceKindRow {
    // The kind in the download's console lines ("📡 Fetching brands from API...").
    const char* word;
    // The table both store families write, and its columns.
    const ReferenceTable<Record>& (*table)();
    // The whole list from the back office; throws the client's errors.
    QCoro::Task<std::vector<Record>> (*fetch)();
    // How the kind's stores speak for the controller.
    ReferenceStoreTexts storeTexts = {};
    // What a write hands the store in place of the record's own values; what
    // it throws fails the write before any store is asked.
    void (*prepare)(Record&) = nullptr;
    // A console line before each record that a download writes.
    std::string (*describe)(const Record&) = nullptr;
    // The decoded rows of every read on the console after this, from either store.
    const char* listLine = nullptr;
};
