/*
 * Keeps a list of Base64 images in memory and in one setting, and signals imagesChanged when the
 * list in memory is replaced. addImages encodes a batch on a worker thread, waits for it, then
 * appends it to the list as it stands at that moment and writes the whole list.
 */
#include "state/setting_widget/admin_widget/image_upload_widget_state.h"

#include "helpers/settings.h"
#include "helpers/settings_keys.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QPointer>
#include <QtConcurrent/QtConcurrent>

ImageUploadWidgetState::ImageUploadWidgetState(QObject* parent) : QObject(parent) {}

void ImageUploadWidgetState::loadSavedImages() {
    // With no saved list the images in memory stay and no signal is sent.
    if (auto saved = Settings::instance().getStringList(SettingsKeys::imageBase64List)) {
        m_images = std::move(*saved);
        emit imagesChanged();
    }
}

std::optional<std::vector<std::string>> ImageUploadWidgetState::encodeFiles(const QStringList& paths) {
    std::vector<std::string> encoded;
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QByteArray bytes = file.readAll();
        // readAll returns what it got even when a read fails midway, so the error state is what
        // tells a cut-off file from a whole one.
        if (file.error() != QFileDevice::NoError)
            return std::nullopt;
        encoded.push_back(bytes.toBase64().toStdString());
    }
    return encoded;
}

QCoro::Task<bool> ImageUploadWidgetState::addImages(QStringList paths) {
    if (paths.isEmpty())
        co_return true;
    QPointer<ImageUploadWidgetState> self(this);
    // The paths are captured by value and encodeFiles is static, so the worker thread touches
    // nothing of this object.
    auto encode = [paths] { return encodeFiles(paths); };
    QFuture<std::optional<std::vector<std::string>>> encoding = QtConcurrent::run(encode);
    std::optional<std::vector<std::string>> added = co_await encoding;
    if (!added)
        co_return false;
    // The section may have been left meanwhile; the batch is still kept.
    std::vector<std::string> list = self ? self->m_images
                                         : Settings::instance()
                                               .getStringList(SettingsKeys::imageBase64List)
                                               .value_or(std::vector<std::string>());
    // The list was read after the wait, so a batch that finished meanwhile is kept: 2 images and a
    // new batch of 3 give 5.
    list.insert(list.end(), std::make_move_iterator(added->begin()), std::make_move_iterator(added->end()));
    if (self) {
        // Copied, not moved, because the settings write below still needs the list.
        self->m_images = list;
        emit self->imagesChanged();
    }
    Settings::instance().setStringList(SettingsKeys::imageBase64List, list);
    co_return true;
}

void ImageUploadWidgetState::clearImages() {
    Settings::instance().remove(SettingsKeys::imageBase64List);
    m_images.clear();
    emit imagesChanged();
}
