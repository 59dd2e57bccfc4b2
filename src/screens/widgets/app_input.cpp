/*
 * Sets up a line edit from its options: the colours go into the palette and a style sheet, the
 * prefix symbol and the eye into actions inside the field. For a password, the eye toggles the
 * echo mode through setObscured, which keeps flag, mode and icon in step.
 */
#include "screens/widgets/app_input.h"

#include "screens/widgets/symbols.h"

#include <QAction>

namespace {
QString rgba(const QColor& c, qreal alpha) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}
} // namespace

AppInput::AppInput(AppInputOptions options, QWidget* parent)
    : QLineEdit(parent), m_options(std::move(options)) {
    setPlaceholderText(m_options.hint);
    setInputMethodHints(m_options.keyboard);
    QPalette pal = palette();
    pal.setColor(QPalette::PlaceholderText, m_options.hintColor);
    setPalette(pal);
    const QColor& b = m_options.borderColor;
    // Border and padding add up to the same in both states, 1 + 12 and 2 + 11 vertically, 1 + 10
    // and 2 + 9 horizontally, so the text does not shift on focus.
    setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; color: %2; border: 1px solid %3;"
                                 " border-radius: 8px; padding: 12px 10px; font-size: 16pt;"
                                 " lineedit-password-character: 8226; }"
                                 " QLineEdit:focus { border: 2px solid %3; padding: 11px 9px; }")
                      .arg(rgba(b, 0.1), m_options.textColor.name(), b.name()));
    if (m_options.prefixIcon)
        addAction(QIcon(Symbols::tinted(*m_options.prefixIcon, m_options.iconColor, 48)),
                  QLineEdit::LeadingPosition);
    if (m_options.password) {
        m_eye = addAction(QIcon(), QLineEdit::TrailingPosition);
        m_eye->setToolTip(tr("Show or hide the password"));
        connect(m_eye, &QAction::triggered, this, [this] { setObscured(!m_obscured); });
        // The eye was added with an empty icon; this call gives it one and hides the text from the
        // start.
        setObscured(true);
    }
}

// Needs the eye action, so it is called only for password inputs.
void AppInput::setObscured(bool obscured) {
    m_obscured = obscured;
    setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    m_eye->setIcon(Symbols::icon(obscured ? Symbol::eyeOff : Symbol::eye, m_options.iconColor));
}
