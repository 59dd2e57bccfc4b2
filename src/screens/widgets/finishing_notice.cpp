/*
 * Covers a widget with a nearly opaque label and follows its size through an event filter. Until
 * tell() is called the label holds only the title; from then on it holds rich text built from the
 * title and two groups of lines.
 */
#include "screens/widgets/finishing_notice.h"

#include <QEvent>

FinishingNotice::FinishingNotice(QWidget* over) : QLabel(QString::fromUtf8(title), over) {
    setObjectName("FinishingSale");
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("QLabel { background-color: rgba(255, 255, 255, 235); color: "
                                 "#05549B; font-size: 24px; font-weight: bold; }"));
    setGeometry(over->rect());
    // Hidden explicitly, since a child made before its parent is shown would otherwise appear
    // along with it.
    hide();
    over->installEventFilter(this);
}

void FinishingNotice::tell(const std::vector<std::string>& waits,
                           const std::vector<std::string>& closingAgain) {
    // Built afresh on each call, so a new telling replaces the last one. This list keeps the lines
    // as given, while the rich text takes them escaped; a "<" in a line then shows as a character
    // and is not read as markup.
    QStringList told;
    QString html = QStringLiteral("<div>%1</div>").arg(QString::fromUtf8(title).toHtmlEscaped());
    // The waits in the title's colour, smaller; what a second close leaves
    // below them in grey, smaller still: read first what the till is doing.
    html += QStringLiteral("<div style='font-size: 18px; font-weight: normal; margin: 24px 48px 0 48px;'>");
    for (const std::string& line : waits) {
        told << QString::fromStdString(line);
        html += QStringLiteral("<p>%1</p>").arg(told.back().toHtmlEscaped());
    }
    html += QStringLiteral("</div><div style='font-size: 15px; font-weight: normal; color: #424242; "
                           "margin: 24px 48px 0 48px;'>");
    for (const std::string& line : closingAgain) {
        told << QString::fromStdString(line);
        html += QStringLiteral("<p>%1</p>").arg(told.back().toHtmlEscaped());
    }
    html += QStringLiteral("</div>");
    m_told = told;
    setTextFormat(Qt::RichText);
    setText(html);
}

bool FinishingNotice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QLabel::eventFilter(watched, event);
}
