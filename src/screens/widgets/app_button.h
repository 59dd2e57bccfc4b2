#pragma once

#include "helpers/date_time.h"
#include "screens/widgets/button_style.h"

#include <QIcon>
#include <QPushButton>

#include <functional>
#include <optional>

struct AppButtonOptions {
    QString label;                   // not shown by the floating style
    std::function<void()> onPressed; // its result, if any, is not awaited
    ButtonType type = ButtonType::primary;
    ButtonStyleType style = ButtonStyleType::normal;
    std::optional<QIcon> icon; // floating style only; a plus sign when none
    WidthOption width = WidthOption::fit;
    FloatingIconShape shape = FloatingIconShape::circle;
    ButtonSize size = ButtonSize::normal;
    QString loadingLabel = QStringLiteral("...");
    int pressDebounceMs = -1; // -1: the program's press guard
};

// The program's text button. A press is accepted unless the button is loading
// or the last accepted press is younger than the press guard; an accepted
// press shows the loading look for a short while and runs the action, which
// guards itself where a second start matters.
class AppButton : public QPushButton {
    Q_OBJECT
public:
    explicit AppButton(AppButtonOptions options, QWidget* parent = nullptr);

    const AppButtonOptions& options() const { return m_options; }
    // Recolours the button (a choice among buttons marks the chosen one).
    void setType(ButtonType type);
    // Changes the label shown (a toggle's state, a running action).
    void setLabel(const QString& label);
    bool isLoading() const { return m_loading; }
    // The colours and measures in force.
    ButtonColors colors() const { return ButtonStyle::colors(m_options.type); }
    ButtonMeasures measures() const { return ButtonStyle::measures(m_options.size); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The press action threw; the text is the error's.
    void actionFailed(const QString& error);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void handlePress();
    void setLoading(bool loading);
    void applyLook();
    bool isFloating() const { return m_options.style == ButtonStyleType::floatingIcon; }
    int debounceMs() const;

    AppButtonOptions m_options;
    bool m_loading = false;
    std::optional<DateTime> m_lastAccepted;
};
