#pragma once

#include <QObject>
#include <QPointer>

#include <string>
#include <vector>

class QDialog;
class QWidget;

// Gives a dialog over the sales screen the keyboard as it opens: raised and
// activated, with its first field (or itself) holding the keys. A window
// manager does that for a new window; a till started straight into X has
// none, and the keys would stay with the window beneath.
//
// A scanner's code never goes into the dialog (an amount, a button): its
// burst is refused with a message that names it, so the cashier scans it
// again once the dialog is closed. Free-text fields (a note, an address)
// take all keys as typed. Lives as the dialog's child.
class DialogKeys : public QObject {
    Q_OBJECT
public:
    // first: the field that takes the keys at each opening; the dialog
    // itself when there is none. textFields: the free-text fields.
    explicit DialogKeys(QDialog* dialog, QWidget* first = nullptr, std::vector<QWidget*> textFields = {});

    // The message for a code scanned while a dialog is open.
    static std::string refusal(const std::string& code);
    // Its topic: the newest refusal takes the place of an older one.
    static constexpr const char* refusalTopic = "scanRefused";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeKeys();

    QPointer<QDialog> m_dialog;
    QPointer<QWidget> m_first;
};
