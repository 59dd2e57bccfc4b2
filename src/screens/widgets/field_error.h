#pragma once

#include <QString>

#include <optional>
#include <string>

class QLabel;
class QWidget;

// The red line under a form field that says why its value was refused.
namespace FieldError {

// Hidden until it has a message; named after the field ("<field> error").
QLabel* label(QWidget* parent, const QString& fieldName);
void show(QLabel* label, const std::optional<std::string>& message);

} // namespace FieldError
