/*
 * Builds a dialog with two pages, password entry and a waiting page, and lets its state object
 * decide which one shows and when it ends. Confirming hands the typed text to the state, whose
 * signals then switch the page, return the focus to the field or finish the dialog. Each permitted
 * way of closing runs through finish(), so closedWith goes out before the dialog closes.
 */
#include "screens/widgets/delete_password_dialog.h"

#include "helpers/timers.h"
#include "screens/widgets/progress_ring.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
constexpr int focusDelayMs = 100;
}

DeletePasswordDialog::DeletePasswordDialog(DeletePasswordOptions options,
                                           DeletePasswordDialogState::Action action, QWidget* parent)
    : QDialog(parent),
      m_state(new DeletePasswordDialogState(std::move(options), std::move(action), nullptr, this)) {
    // The constructor's options have been moved into the state by now, so the texts are read back
    // from there.
    const DeletePasswordOptions& texts = m_state->options();
    setObjectName("DeletePasswordDialog");
    setModal(true);
    setWindowTitle(QString::fromStdString(texts.title));
    // With the customize hint only the listed decorations are asked for, so the title bar comes
    // without a close button.
    if (texts.onlyButtonsClose)
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QString::fromStdString(texts.title), this);
    title->setObjectName(QString::fromStdString(texts.title));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    title->setFont(bold);
    layout->addWidget(title);

    m_pages = new QStackedWidget(this);
    auto* entry = new QWidget(m_pages);
    auto* entryLayout = new QVBoxLayout(entry);
    entryLayout->setContentsMargins(0, 0, 0, 0);
    if (!texts.text.empty()) {
        auto* line = new QLabel(QString::fromStdString(texts.text), entry);
        line->setWordWrap(true);
        entryLayout->addWidget(line);
    }
    entryLayout->addWidget(new QLabel(QString::fromStdString(texts.fieldLabel), entry));
    m_field = new QLineEdit(entry);
    m_field->setObjectName(QString::fromStdString(texts.fieldLabel));
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setPlaceholderText(QString::fromStdString(texts.fieldLabel));
    entryLayout->addWidget(m_field);
    m_pages->addWidget(entry);

    auto* deleting = new QWidget(m_pages);
    auto* deletingLayout = new QVBoxLayout(deleting);
    deletingLayout->addWidget(new ProgressRing(40, 4, QColor(0xFF05549B), deleting), 0, Qt::AlignCenter);
    auto* wait = new QLabel(tr("Deleting, please wait..."), deleting);
    // The object name stays the same in every language, while the label's text goes through tr().
    wait->setObjectName("Deleting, please wait...");
    deletingLayout->addWidget(wait, 0, Qt::AlignCenter);
    m_pages->addWidget(deleting);
    layout->addWidget(m_pages);

    m_buttons = new QWidget(this);
    auto* row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    auto* cancel = new QPushButton(QString::fromStdString(texts.cancelLabel), m_buttons);
    cancel->setObjectName(QString::fromStdString(texts.cancelLabel));
    // Push buttons in a dialog are auto-default unless told otherwise. Enter in the field would
    // then press one through the dialog as well, besides the returnPressed connection below.
    cancel->setAutoDefault(false);
    if (!texts.onlyButtonsClose)
        cancel->setStyleSheet("color: #D32F2F;");
    auto* confirm = new QPushButton(QString::fromStdString(texts.confirmLabel), m_buttons);
    confirm->setObjectName(QString::fromStdString(texts.confirmLabel));
    confirm->setAutoDefault(false);
    row->addWidget(cancel);
    row->addWidget(confirm);
    layout->addWidget(m_buttons);

    // Cancel goes to finish() directly, not through reject(), which would ignore it when only the
    // buttons may close the dialog.
    connect(cancel, &QPushButton::clicked, this, [this] { finish(false); });
    connect(confirm, &QPushButton::clicked, this,
            [this] { m_state->confirm(m_field->text().toStdString()); });
    connect(m_field, &QLineEdit::returnPressed, confirm, &QPushButton::click);
    // The indexes follow the order the pages were added in: 0 is the entry, 1 the waiting page.
    // The buttons hide during the delete, so it can be neither confirmed twice nor cancelled from
    // there.
    connect(m_state, &DeletePasswordDialogState::deletingChanged, this, [this](bool on) {
        m_pages->setCurrentIndex(on ? 1 : 0);
        m_buttons->setVisible(!on);
    });
    connect(m_state, &DeletePasswordDialogState::backToEntry, this, &DeletePasswordDialog::focusFieldSoon);
    connect(m_state, &DeletePasswordDialogState::finished, this, &DeletePasswordDialog::finish);
}

// Returns as soon as the dialog is open, so the answer comes through closedWith. The pointer must
// not be used after the close, which deletes the dialog.
DeletePasswordDialog* DeletePasswordDialog::ask(QWidget* parent, DeletePasswordOptions options,
                                                DeletePasswordDialogState::Action action) {
    auto* dialog = new DeletePasswordDialog(std::move(options), std::move(action), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

void DeletePasswordDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    focusFieldSoon();
}

void DeletePasswordDialog::focusFieldSoon() {
    // The field may have gone out of sight during the delay, when the waiting page has taken its
    // place; it is then left without focus.
    Timers::singleShot(focusDelayMs, this, [this] {
        if (m_field->isVisible())
            m_field->setFocus(Qt::OtherFocusReason);
    });
}

// The flag is set first so that a close event arising from accept or reject gets through
// closeEvent instead of being turned back. Listeners to closedWith run while the dialog is still
// open. The base class's reject is named in full because the override would come back here or
// refuse.
void DeletePasswordDialog::finish(bool accepted) {
    m_closing = true;
    emit closedWith(accepted);
    if (accepted)
        QDialog::accept();
    else
        QDialog::reject();
}

// Esc and the window's close come here: the order screens' dialog ignores
// them; the other dialog takes them as a cancel (never while deleting).
void DeletePasswordDialog::reject() {
    if (m_state->options().onlyButtonsClose || m_state->isDeleting())
        return;
    finish(false);
}

// A close that finish() did not start is held back and put to reject(), which decides. If it went
// straight through, the dialog could vanish during a delete or without closedWith.
void DeletePasswordDialog::closeEvent(QCloseEvent* event) {
    if (m_closing) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    reject();
}
