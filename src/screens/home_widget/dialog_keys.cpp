/*
 * Gives a dialog the keyboard each time it is shown and keeps scanned codes out of it. An event
 * filter on the dialog queues takeKeys() at the show, while a ScanBurstFilter is told which
 * widgets to watch. A burst it reports is answered with an error message and marked as taken.
 */
#include "screens/home_widget/dialog_keys.h"

#include "helpers/timers.h"
#include "screens/home_widget/scan_burst_filter.h"
#include "shell/shell_events.h"

#include <QDialog>
#include <QEvent>

#include <algorithm>

DialogKeys::DialogKeys(QDialog* dialog, QWidget* first, std::vector<QWidget*> textFields)
    : QObject(dialog), m_dialog(dialog), m_first(first) {
    dialog->installEventFilter(this);
    new ScanBurstFilter(
        this,
        [dialog, textFields = std::move(textFields)](const QWidget* widget) {
            if (widget != dialog && !dialog->isAncestorOf(widget))
                return false;
            // Children count too, since keys may be aimed at a part inside a text field;
            // isAncestorOf() is false for the field itself, hence the comparison.
            return std::none_of(textFields.begin(), textFields.end(), [widget](const QWidget* field) {
                return widget == field || field->isAncestorOf(widget);
            });
        },
        [](const std::vector<ScanBurstFilter::Key>& keys, std::optional<quint64>) {
            ShellEvents::installed().showMessage(refusal(ScanBurstFilter::textOf(keys)), MessageKind::error,
                                                 Timers::durations().unknownCodeMessageMs, refusalTopic);
            return ScanBurstFilter::Burst::taken;
        });
}

std::string DialogKeys::refusal(const std::string& code) {
    return "The code " + code + " was not added: close this window first, then scan it again.";
}

bool DialogKeys::eventFilter(QObject* watched, QEvent* event) {
    // After the show: only a window that shows can be activated. The type is
    // asked first: the dialog's own teardown still sends events here once it
    // is no longer a QDialog, and m_dialog must not be read then.
    if (event->type() == QEvent::Show && !event->spontaneous() && watched == m_dialog.data())
        QMetaObject::invokeMethod(this, &DialogKeys::takeKeys, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

void DialogKeys::takeKeys() {
    // The call was queued, so the dialog may be closed or destroyed by now.
    if (!m_dialog || !m_dialog->isVisible())
        return;
    m_dialog->raise();
    m_dialog->activateWindow();
    // A hidden or disabled field cannot take the keys; the dialog takes them instead.
    QWidget* first =
        m_first && m_first->isVisible() && m_first->isEnabled() ? m_first.data() : m_dialog.data();
    first->setFocus(Qt::ActiveWindowFocusReason);
}
