#include "database/sale_post_marks.h"

#include "helpers/app_paths.h"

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
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + where + ": " + file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    Json marks = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (marks.is_discarded() || !marks.is_object())
        throw std::runtime_error(where + " is damaged");
    return marks;
}

void SalePostMarks::write(const Json& marks) {
    const std::string where = path();
    QSaveFile file(QString::fromStdString(where));
    const std::string text = marks.dump();
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) < 0 ||
        !file.commit())
        throw std::runtime_error("cannot write " + where + ": " + file.errorString().toStdString());
}

std::optional<SalePostMarks::Mark> SalePostMarks::find(const std::string& sale) const {
    const Json marks = read();
    const auto it = marks.find(sale);
    if (it == marks.end() || !it->is_object())
        return std::nullopt;
    Mark mark;
    mark.key = it->value("key", std::string());
    mark.sent = it->value("sent", false);
    return mark;
}

void SalePostMarks::put(const std::string& sale, const Mark& mark) {
    Json marks = read();
    marks[sale] = Json{{"key", mark.key}, {"sent", mark.sent}};
    write(marks);
}

void SalePostMarks::remove(const std::string& sale) {
    Json marks = read();
    if (marks.erase(sale))
        write(marks);
}
