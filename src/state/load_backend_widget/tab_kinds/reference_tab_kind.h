#pragma once

#include "controller/download_result.h"
#include "state/load_backend_widget/cards/card_list_model.h"

#include <QCoro/QCoroTask>

#include <vector>

// What sets one reference-data tab of the load-data screen apart: its texts,
// the table "Delete All" empties and how its records are read and loaded.
// The members stand side by side in ReferenceTabKinds.
struct ReferenceTabKind {
    const char* title;     // the chip's title
    const char* hiddenKey; // the hidden-feature key that hides the tab
    const char* table;     // as the delete service names it
    const char* emptyText; // "No brands found."
    const char* words;     // in "❌ Error loading brands: " and the load's failure
    const char* deleted;   // "✅ All brands deleted."
    const char* deleteFailed;
    bool deleteFailedAddsMessage; // the status map's "message" follows the failure line
    const char* deleteError;
    int cardWidth;
    // The stored records as cards, through a controller made for the call;
    // throws what the read throws.
    QCoro::Task<std::vector<Card>> (*read)();
    // The controller's load from the back office; never throws.
    QCoro::Task<DownloadResult> (*download)();
    // A tap on a card chooses the category the sales screen starts with.
    bool selectsCategory = false;
};
