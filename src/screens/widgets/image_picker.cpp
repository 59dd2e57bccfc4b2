/*
 * Asks for image files through the platform's dialog, and lets another picker stand in for it
 * through one process-wide pointer. While that pointer is null, installed() falls back to the
 * shared dialog picker.
 */
#include "screens/widgets/image_picker.h"

#include <QFileDialog>

namespace {

const char* const imageFilter = "Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp)";

ImagePicker* g_installed = nullptr;

} // namespace

QCoro::Task<std::optional<QString>> ImagePicker::pickImage(QWidget* parent) {
    // The file dialog runs its own loop; the caller's coroutine resumes with
    // its answer.
    const QString path = QFileDialog::getOpenFileName(parent, QObject::tr("Select Image"), QString(),
                                                      QObject::tr(imageFilter));
    if (path.isEmpty())
        co_return std::nullopt;
    co_return path;
}

QStringList ImagePicker::pickImages(QWidget* parent) {
    return QFileDialog::getOpenFileNames(parent, QObject::tr("Select Images"), QString(),
                                         QObject::tr(imageFilter));
}

ImagePicker& ImagePicker::dialog() {
    static ImagePicker picker;
    return picker;
}

ImagePicker& ImagePicker::installed() {
    return g_installed ? *g_installed : dialog();
}

void ImagePicker::install(ImagePicker* picker) {
    // Only the pointer is kept and nothing here deletes it, so a picker must be uninstalled before
    // it is destroyed.
    g_installed = picker;
}

void ImagePicker::uninstall(ImagePicker* picker) {
    if (g_installed == picker)
        g_installed = nullptr;
}
