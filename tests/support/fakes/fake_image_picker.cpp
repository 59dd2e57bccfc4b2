#include "fake_image_picker.h"

#include <stdexcept>

QCoro::Task<std::optional<QString>> FakeImagePicker::pickImage(QWidget*) {
    ++m_calls;
    if (answer == Answer::fail)
        throw std::runtime_error(failure);
    if (answer == Answer::cancel)
        co_return std::nullopt;
    // A copy: co_return moves from the value it is given.
    const QString chosen = path;
    co_return chosen;
}
