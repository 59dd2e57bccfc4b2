/*
 * Creates a hidden label and fills it later. Whether a message is present decides if it shows, not
 * its text: no value clears and hides it, an empty string shows an empty line.
 */
#include "screens/widgets/field_error.h"

#include <QLabel>

namespace FieldError {

QLabel* label(QWidget* parent, const QString& fieldName) {
    auto* error = new QLabel(parent);
    error->setObjectName(fieldName.trimmed() + " error");
    error->setStyleSheet("color: #D32F2F;");
    error->setWordWrap(true);
    error->hide();
    return error;
}

void show(QLabel* label, const std::optional<std::string>& message) {
    label->setText(QString::fromStdString(message.value_or("")));
    label->setVisible(message.has_value());
}

} // namespace FieldError
