#pragma once

#include <optional>
#include <string>

// What a download from the back office did, for the screen that started it
// (the console lines say the same for whoever reads them).
struct DownloadResult {
    long long fetched = 0; // records the server gave
    long long stored = 0;  // records the chosen store accepted
    long long skipped = 0; // rows left out on purpose (colliding link ids)
    // What ended the download early: the fetch failing or a write throwing.
    // The records stored before it stay stored.
    std::optional<std::string> error;

    bool ok() const { return !error; }
};
