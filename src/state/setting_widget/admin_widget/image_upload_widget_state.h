#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

// The "Image Upload" section: the images of the customer display and the
// receipt logo (the first), each a whole file in Base64, appended batch by
// batch. Files are read and encoded off the user-interface thread.
class ImageUploadWidgetState : public QObject {
    Q_OBJECT
public:
    explicit ImageUploadWidgetState(QObject* parent = nullptr);

    const std::vector<std::string>& images() const { return m_images; }

    void loadSavedImages();
    // Reads the picked files in order and appends them, then saves the whole
    // list. A file that cannot be read stops it all: nothing changes and the
    // answer is false. No files: nothing changes.
    QCoro::Task<bool> addImages(QStringList paths);
    // Removes the setting and the shown images.
    void clearImages();

    // Reads each file whole as Base64; nothing when one cannot be read.
    static std::optional<std::vector<std::string>> encodeFiles(const QStringList& paths);

signals:
    void imagesChanged();

private:
    std::vector<std::string> m_images;
};
