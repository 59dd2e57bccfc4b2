/*
 * Maps a picture's web address to a file in one folder and downloads the picture when that file is
 * missing. fileFor decides the name and refuses unsuitable addresses before getCachedImage touches
 * disk or network, and failures end as an empty result instead of an exception.
 */
#include "state/home_widget/reads/picture_cache.h"

#include "api/http_client.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace {

bool isPlainFileName(const QString& name) {
    if (name.isEmpty() || name == "." || name == "..")
        return false;
    for (const QChar c : name) {
        // Backslash is refused as well because it separates folders on Windows.
        if (c == '/' || c == '\\' || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

} // namespace

PictureCache::PictureCache()
    : PictureCache(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString()) {}

PictureCache::PictureCache(std::string folder) : m_folder(std::move(folder)) {}

std::optional<std::string> PictureCache::fileFor(const std::string& address) const {
    if (address.empty() || m_folder.empty())
        return std::nullopt;
    // Strict mode rejects a malformed address instead of repairing it.
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty())
        return std::nullopt;
    // The segment is cut while still encoded, then decoded: "/img/tea%20cup.png" gives "tea
    // cup.png", while "/img/a%2Fb.png" decodes to "a/b.png" and is refused. A query is not part of
    // the path.
    const QString path = url.path(QUrl::FullyEncoded);
    const QString encodedSegment = path.mid(path.lastIndexOf('/') + 1);
    const QString name = QUrl::fromPercentEncoding(encodedSegment.toUtf8());
    if (!isPlainFileName(name))
        return std::nullopt;
    const QDir folder(QString::fromStdString(m_folder));
    const QFileInfo file(folder.absoluteFilePath(name));
    // Both paths are cleaned so that a different spelling of the same folder still compares equal.
    if (QDir::cleanPath(file.absolutePath()) != QDir::cleanPath(folder.absolutePath()))
        return std::nullopt;
    return file.absoluteFilePath().toStdString();
}

QCoro::Task<std::optional<std::string>> PictureCache::getCachedImage(std::string address) const {
    const std::optional<std::string> file = fileFor(address);
    if (!file)
        co_return std::nullopt;
    const QString path = QString::fromStdString(*file);
    if (QFileInfo::exists(path))
        co_return file;
    HttpResponse response;
    try {
        response = co_await HttpClient::getBytes(address);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    if (response.status != 200)
        co_return std::nullopt;
    // QSaveFile does not create missing folders.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        co_return std::nullopt;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        co_return std::nullopt;
    const auto written = out.write(response.body.data(), static_cast<qint64>(response.body.size()));
    // Returning without a commit makes QSaveFile discard its temporary file; a write error gives
    // -1, which also fails this comparison.
    if (written != static_cast<qint64>(response.body.size()) || !out.commit())
        co_return std::nullopt;
    co_return file;
}
