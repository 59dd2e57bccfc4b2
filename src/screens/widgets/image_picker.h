#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// Asks the user for image files. The default shows the platform's file
// dialog; screens take the picker they are given (or the installed one), so
// tests choose files, cancel or fail without a dialog.
class ImagePicker {
public:
    virtual ~ImagePicker() = default;

    // One chosen file's path; nothing when the user cancelled. Throws
    // std::runtime_error when the dialog cannot be shown.
    virtual QCoro::Task<std::optional<QString>> pickImage(QWidget* parent);
    // Several image files, in the order given; empty when none was picked.
    virtual QStringList pickImages(QWidget* parent);

    // The picker that shows the file dialog.
    static ImagePicker& dialog();

    // The installed picker; the file dialog while none is.
    static ImagePicker& installed();
    static void install(ImagePicker* picker);
    // Uninstalls the picker only when it is the one installed.
    static void uninstall(ImagePicker* picker);
};
