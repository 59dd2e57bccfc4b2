#pragma once

#include "screens/widgets/button_style.h"

#include <QColor>
#include <QIcon>
#include <QLineEdit>

#include <optional>

class QAction;

struct AppInputOptions {
    QString hint;
    QString label; // not shown
    Qt::InputMethodHints keyboard = Qt::ImhNone;
    bool password = false;
    InputStyle style = InputStyle::floating; // not shown
    QColor borderColor = ButtonStyle::primaryColor();
    QColor iconColor = QColor(0xFF616161);
    QColor textColor = Qt::black;
    QColor labelColor = QColor(0xFF616161); // not shown
    QColor hintColor = QColor(0xFF9E9E9E);
    bool furtherFlag = false; // not shown
    std::optional<QIcon> prefixIcon;
};

// The program's single-line text input: an outlined, lightly filled field with
// an optional prefix symbol. A password input hides its text with "•" until
// its eye button shows it.
class AppInput : public QLineEdit {
    Q_OBJECT
public:
    explicit AppInput(AppInputOptions options, QWidget* parent = nullptr);

    const AppInputOptions& options() const { return m_options; }
    bool isObscured() const { return m_options.password && m_obscured; }
    // The eye button; nullptr without the password flag.
    QAction* eyeAction() const { return m_eye; }

private:
    void setObscured(bool obscured);

    AppInputOptions m_options;
    bool m_obscured = true;
    QAction* m_eye = nullptr;
};
