#pragma once

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

// Product pictures kept as files in one folder (the documents folder by
// default), each named by the last path segment of its address, so files
// written by earlier versions stay valid. An existing file is used as it is
// and never fetched again.
//
// Only http and https addresses are fetched, and only a segment that names
// a plain file in the folder is used: a segment that, percent-decoded, is
// empty, "." or "..", or holds "/", "\" or a control character fails, so a
// crafted address can never write outside the folder. A download is written
// to a temporary file in the folder and renamed when complete, so a broken
// download never leaves a half picture behind.
class PictureCache {
public:
    // The documents folder.
    PictureCache();
    explicit PictureCache(std::string folder);

    const std::string& folder() const { return m_folder; }

    // The file the address is kept in; none for an address that cannot be.
    std::optional<std::string> fileFor(const std::string& address) const;

    // The cached file, fetched first when missing; none on any failure
    // (refused address, no answer, a status other than 200, a failed write).
    QCoro::Task<std::optional<std::string>> getCachedImage(std::string address) const;

private:
    std::string m_folder;
};
