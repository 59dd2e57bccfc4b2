#pragma once

#include <QStringList>

class QWidget;

// The system's image picker, for several images at once. The program uses
// the file dialog; tests install one that answers chosen paths.
class ImagePicker {
public:
    virtual ~ImagePicker() = default;

    // The picked image files, in the order given; empty when none was picked.
    virtual QStringList pickImages(QWidget* parent) = 0;

    // The installed picker; the file dialog while none is.
    static ImagePicker& installed();
    static void install(ImagePicker* picker);
    // Uninstalls the picker only when it is the one installed.
    static void uninstall(ImagePicker* picker);
};
