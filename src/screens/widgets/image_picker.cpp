#include "screens/widgets/image_picker.h"

#include <QFileDialog>

namespace {

class DialogImagePicker : public ImagePicker {
public:
    QStringList pickImages(QWidget* parent) override {
        return QFileDialog::getOpenFileNames(parent, QObject::tr("Select Images"), QString(),
                                             QObject::tr("Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
    }
};

ImagePicker* g_installed = nullptr;

} // namespace

ImagePicker& ImagePicker::installed() {
    static DialogImagePicker dialog;
    return g_installed ? *g_installed : dialog;
}

void ImagePicker::install(ImagePicker* picker) {
    g_installed = picker;
}

void ImagePicker::uninstall(ImagePicker* picker) {
    if (g_installed == picker)
        g_installed = nullptr;
}
