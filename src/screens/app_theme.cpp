/*
 * Gives the whole application its style, font, palette and tooltip behaviour through one call to
 * apply. Tooltips are handled in two places: the proxy style sets the delay before one appears,
 * and an event filter on the application sets its position and duration.
 */
#include "screens/app_theme.h"

#include <QApplication>
#include <QHelpEvent>
#include <QProxyStyle>
#include <QToolTip>

namespace {

class ThemeStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay)
            return AppTheme::toolTipWakeUpMs;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Shows each tooltip above its widget for a fixed time.
class ToolTipPlacer : public QObject {
public:
    using QObject::QObject;
    // Installed on the application, this sees the events of every object in its thread. Returning
    // true keeps the widget from showing its tooltip a second time; widgets without a tooltip text
    // get the event as usual, so views can still show tips for their items.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->toolTip().isEmpty())
            return false;
        // Two text heights above the widget's top left corner: with a font height of 16 the point
        // lies 32 pixels over its top edge.
        const QPoint above = widget->mapToGlobal(QPoint(0, -widget->fontMetrics().height() * 2));
        QToolTip::showText(above, widget->toolTip(), widget, QRect(), AppTheme::toolTipDurationMs);
        return true;
    }
};

} // namespace

namespace AppTheme {

QFont font() {
    QFont f(QStringLiteral("Noto Sans"));
    f.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Arabic"),
                   QStringLiteral("Noto Naskh Arabic")});
    return f;
}

void apply(QApplication& app) {
    QApplication::setLayoutDirection(Qt::LeftToRight);
    app.setStyle(new ThemeStyle);
    QFont f = font();
    // The size is read from the current font before it is replaced. pointSize() is -1 for a font
    // sized in pixels, and then 10 is used.
    f.setPointSize(app.font().pointSize() > 0 ? app.font().pointSize() : 10);
    QApplication::setFont(f);

    // Written as alpha, red, green, blue; this constructor ignores the alpha, so the colours are
    // opaque.
    const QColor primary(0xFF05549B), secondary(0xFFCDDDED), error(0xFFB00020);
    QPalette pal;
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::AlternateBase, secondary);
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::Button, secondary);
    pal.setColor(QPalette::ButtonText, Qt::black);
    pal.setColor(QPalette::Highlight, primary);
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::Link, primary);
    pal.setColor(QPalette::BrightText, error);
    pal.setColor(QPalette::ToolTipBase, QColor(0xFF424242));
    pal.setColor(QPalette::ToolTipText, Qt::white);
    QApplication::setPalette(pal);
    // Tooltips keep a palette of their own, which the application's palette does not replace.
    QToolTip::setPalette(pal);
    app.installEventFilter(new ToolTipPlacer(&app));
}

} // namespace AppTheme
