#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QWidget;

// Asks the user for one image file. The default shows the platform's file
// dialog; a screen takes the picker it is given, so tests choose a file,
// cancel or fail without a dialog.
class ImagePicker {
public:
    virtual ~ImagePicker() = default;

    // The chosen file's path; nothing when the user cancelled. Throws
    // std::runtime_error when the dialog cannot be shown.
    virtual QCoro::Task<std::optional<QString>> pickImage(QWidget* parent);

    // The picker that shows the file dialog.
    static ImagePicker& dialog();
};
