/*
 * Stores marks as one JSON object in a file, with one member per sale name. Lookups and single
 * changes begin with read(), which takes a missing file as no marks and throws Damaged for bad
 * content; put() and remove() then hand the whole object to write(). markOf() and entryOf()
 * convert between a member and a Mark and must agree on its names. keepDamaged() skips read(),
 * since that would throw on the very file it has to replace.
 */
#include "database/sale_post_marks.h"

#include "helpers/app_paths.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>

#include <stdexcept>

namespace {
constexpr const char* marksFileName = "sale_posts.json";
} // namespace

SalePostMarks::SalePostMarks(std::string path) : m_path(std::move(path)) {}

std::string SalePostMarks::path() const {
    return m_path.empty() ? AppPaths::file(marksFileName) : m_path;
}

Json SalePostMarks::read() const {
    const std::string where = path();
    QFile file(QString::fromStdString(where));
    if (!file.exists())
        return Json::object();
    // A file that cannot be opened throws a plain runtime_error, not Damaged, so callers can tell
    // a read failure from bad content.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + where + ": " + file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    // The last argument turns parse exceptions off, so bad text comes back as a discarded value. A
    // file of zero bytes is bad text too and counts as damaged, unlike a missing one.
    Json marks = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (marks.is_discarded() || !marks.is_object())
        throw Damaged(where + " is damaged");
    return marks;
}

void SalePostMarks::write(const Json& marks) {
    const std::string where = path();
    if (marks.empty()) {
        QFile::remove(QString::fromStdString(where));
        return;
    }
    // QSaveFile writes to a temporary file that takes the real name at commit(). The chain below
    // stops at the first failure, and the old file then stays in place.
    QSaveFile file(QString::fromStdString(where));
    const std::string text = marks.dump();
    // Keys and marks are this till's business alone: the new file is the
    // owner's before anything is written into it.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
        file.write(text.data(), static_cast<qint64>(text.size())) < 0 || !file.commit())
        throw std::runtime_error("cannot write " + where + ": " + file.errorString().toStdString());
}

std::optional<SalePostMarks::Mark> SalePostMarks::find(const std::string& sale) const {
    const Json marks = read();
    const auto it = marks.find(sale);
    if (it == marks.end() || !it->is_object())
        return std::nullopt;
    return markOf(*it);
}

// Members that are missing or of the wrong type fall back to the defaults instead of throwing:
// {"key": "k1", "sent": 1} gives key "k1" and sent false, as 1 is not a boolean.
SalePostMarks::Mark SalePostMarks::markOf(const Json& entry) {
    Mark mark;
    const auto flag = [&entry](const char* name) {
        const auto it = entry.find(name);
        return it != entry.end() && it->is_boolean() && it->get<bool>();
    };
    const auto key = entry.find("key");
    mark.key = key != entry.end() && key->is_string() ? key->get<std::string>() : std::string();
    mark.sent = flag("sent");
    mark.settled = flag("settled");
    mark.taken = flag("taken");
    const auto stamp = entry.find("stamp");
    if (stamp != entry.end() && stamp->is_string())
        mark.stamp = stamp->get<std::string>();
    return mark;
}

// Writes settled, taken and stamp only when they are set, as markOf() reads their absence as false
// or none: a sent mark with key "k1" and no stamp becomes {"key": "k1", "sent": true}.
Json SalePostMarks::entryOf(const Mark& mark) {
    Json entry{{"key", mark.key}, {"sent", mark.sent}};
    if (mark.settled)
        entry["settled"] = true;
    if (mark.taken)
        entry["taken"] = true;
    if (mark.stamp)
        entry["stamp"] = *mark.stamp;
    return entry;
}

std::vector<std::pair<std::string, SalePostMarks::Mark>>
SalePostMarks::entries(const std::string& prefix) const {
    std::vector<std::pair<std::string, Mark>> found;
    const Json marks = read();
    // rfind() with position 0 can match only at the start of the name. For the prefix "mssql:" the
    // name "mssql:12" is found as "12", and "sqlite:12" is passed over.
    for (auto it = marks.begin(); it != marks.end(); ++it)
        if (it.key().rfind(prefix, 0) == 0 && it->is_object())
            found.emplace_back(it.key().substr(prefix.size()), markOf(*it));
    return found;
}

void SalePostMarks::put(const std::string& sale, const Mark& mark) {
    // A damaged file throws here, before anything is written, so a single put() cannot overwrite
    // its content.
    Json marks = read();
    marks[sale] = entryOf(mark);
    write(marks);
}

std::string SalePostMarks::keepDamaged(const std::vector<std::pair<std::string, Mark>>& replacement) {
    const QString where = QString::fromStdString(path());
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString kept = where + QStringLiteral(".damaged-") + stamp;
    // QFile::copy() does not overwrite, so a free name is needed. The name is rebuilt on each
    // pass, so a second copy within the same second ends in "-2" and a third in "-3".
    for (int n = 2; QFile::exists(kept); ++n)
        kept = where + QStringLiteral(".damaged-") + stamp + QStringLiteral("-") + QString::number(n);
    // Copied, not moved: the file stays where it was until its replacement
    // is committed, so an end between the two finds it damaged again.
    if (!QFile::copy(where, kept) || !QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner))
        throw std::runtime_error("cannot keep " + where.toStdString() + " as " + kept.toStdString());
    Json marks = Json::object();
    for (const auto& [sale, mark] : replacement)
        marks[sale] = entryOf(mark);
    write(marks);
    return kept.toStdString();
}

void SalePostMarks::remove(const std::string& sale) {
    Json marks = read();
    // erase() returns how many members went, so removing an unknown sale does not rewrite the
    // file.
    if (marks.erase(sale))
        write(marks);
}
