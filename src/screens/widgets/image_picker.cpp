#include "screens/widgets/image_picker.h"

#include <QFileDialog>

QCoro::Task<std::optional<QString>> ImagePicker::pickImage(QWidget* parent) {
    // The file dialog runs its own loop; the caller's coroutine resumes with
    // its answer.
    const QString path =
        QFileDialog::getOpenFileName(parent, QObject::tr("Select Image"), QString(),
                                     QObject::tr("Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp)"));
    if (path.isEmpty())
        co_return std::nullopt;
    co_return path;
}

ImagePicker& ImagePicker::dialog() {
    static ImagePicker picker;
    return picker;
}
