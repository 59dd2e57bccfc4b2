#pragma once

#include "screens/widgets/image_picker.h"

// An image picker that answers as the test says, without a dialog: a chosen
// path, a cancel, or a failure with a text; for several images, the list in
// `paths`.
class FakeImagePicker : public ImagePicker {
public:
    enum class Answer { choose, cancel, fail };

    Answer answer = Answer::cancel;
    QString path;
    std::string failure = "The picker failed";

    QStringList paths;

    QCoro::Task<std::optional<QString>> pickImage(QWidget* parent) override;
    QStringList pickImages(QWidget*) override { return paths; }

    int calls() const { return m_calls; }

private:
    int m_calls = 0;
};
