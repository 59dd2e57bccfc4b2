/*
 * Shows three tabs, of which the last holds a stack that starts with a password prompt. The button
 * there opens a dialog whose entry goes to _checkPassword, a coroutine that waits for the state's
 * answer. On success the state signals adminAccessGranted, and only then is the AdminTab built and
 * put in front of the prompt; on failure a message box appears. Dialogs are opened without
 * blocking, so the handlers have to allow for the dialog or the whole screen being gone by the
 * time they run.
 */
#include "screens/setting_widget/settings_screen.h"

#include "helpers/timers.h"
#include "screens/app_navigator.h"
#include "screens/setting_widget/admin_tab.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/app_input.h"
#include "state/setting_widget/settings_screen_state.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QWidget* placeholderTab(const QString& text, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(text, page);
    QFont font = label->font();
    font.setPixelSize(18);
    label->setFont(font);
    layout->addWidget(label, 0, Qt::AlignCenter);
    return page;
}

// Enter must not act in the dialogs: no button takes it.
AppButton* dialogButton(const QString& text, ButtonType type, std::function<void()> onPressed,
                        QWidget* parent) {
    AppButtonOptions options;
    options.label = text;
    options.type = type;
    options.onPressed = std::move(onPressed);
    auto* button = new AppButton(options, parent);
    button->setObjectName(text);
    // Push buttons inside a QDialog are auto-default from the start and would take Enter, so
    // clearing the default flag alone is not enough.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

SettingsScreen::SettingsScreen(QWidget* parent)
    : QWidget(parent), m_state(new SettingsScreenState(this)), m_tabs(new QTabWidget(this)),
      m_admin(new QStackedWidget(this)) {
    setObjectName("SettingsScreen");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* bar = new QHBoxLayout();
    auto* back = new QToolButton(this);
    back->setObjectName("Back");
    back->setArrowType(Qt::LeftArrow);
    connect(back, &QToolButton::clicked, this, [this] {
        // of() may find no navigator, in which case the button does nothing.
        if (auto* navigator = AppNavigator::of(this))
            navigator->pop();
    });
    bar->addWidget(back);
    auto* title = new QLabel(tr("Settings"), this);
    QFont font = title->font();
    font.setPixelSize(20);
    title->setFont(font);
    bar->addWidget(title);
    bar->addStretch();
    layout->addLayout(bar);

    // The first page added to a QStackedWidget becomes the current one, so the prompt shows until
    // _grantAdminAccess switches pages.
    m_admin->addWidget(_buildPasswordPrompt());
    m_tabs->addTab(placeholderTab(tr("Color Settings"), m_tabs), tr("Color"));
    m_tabs->addTab(placeholderTab(tr("Size Settings"), m_tabs), tr("Size"));
    m_tabs->addTab(m_admin, tr("Admin"));
    m_tabs->setCurrentIndex(0);
    layout->addWidget(m_tabs);
    connect(m_state, &SettingsScreenState::adminAccessGranted, this, &SettingsScreen::_grantAdminAccess);
}

QWidget* SettingsScreen::_buildPasswordPrompt() {
    auto* page = new QWidget(m_admin);
    auto* layout = new QVBoxLayout(page);
    AppButtonOptions options;
    options.label = tr("Enter Password to Access Admin Settings");
    options.onPressed = [this] { _showPasswordDialog(); };
    auto* button = new AppButton(options, page);
    button->setObjectName(options.label);
    layout->addWidget(button, 0, Qt::AlignCenter);
    return page;
}

// Builds the dialog anew for each request and returns while it is still open; the OK handler
// carries the entry on to _checkPassword.
void SettingsScreen::_showPasswordDialog() {
    auto* dialog = new QDialog(this);
    dialog->setObjectName("Enter Admin Password");
    dialog->setWindowTitle(tr("Enter Admin Password"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    auto* title = new QLabel(tr("Enter Admin Password"), dialog);
    layout->addWidget(title);
    AppInputOptions options;
    options.hint = tr("Password");
    options.password = true;
    auto* field = new AppInput(options, dialog);
    field->setObjectName("Password");
    layout->addWidget(field);
    auto* actions = new QHBoxLayout();
    actions->addStretch();
    actions->addWidget(dialogButton(
        tr("Cancel"), ButtonType::secondary, [dialog] { dialog->reject(); }, dialog));
    // The OK handler checks this before it uses the dialog or the field, which is a child of the
    // dialog and goes with it.
    QPointer<QDialog> guard(dialog);
    actions->addWidget(dialogButton(
        tr("OK"), ButtonType::primary,
        [this, guard, field] {
            if (!guard)
                return;
            // Copied out first, because accept() closes a dialog that is set to delete itself, and
            // the field goes with it.
            const QString entry = field->text();
            guard->accept();
            _checkPassword(entry);
        },
        dialog));
    layout->addLayout(actions);
    dialog->open();
    QPointer<AppInput> focus(field);
    // Focus is given after a short delay, once the dialog has been opened. The guarded pointer
    // covers a dialog closed before the timer fires.
    Timers::singleShot(100, field, [focus] {
        if (focus)
            focus->setFocus();
    });
}

// entry is taken by value so that the coroutine keeps its own copy; a reference to the caller's
// string would dangle after the first suspension.
QCoro::Task<void> SettingsScreen::_checkPassword(QString entry) {
    // Taken before the wait, since afterwards no member may be touched until this pointer has been
    // checked.
    QPointer<SettingsScreen> self(this);
    const bool granted = co_await m_state->checkPassword(entry);
    // The screen may have been closed while the password was checked.
    if (!self)
        co_return;
    // Success goes through the state, whose signal runs _grantAdminAccess, so the page switch has
    // one way in.
    if (granted)
        m_state->grantAdminAccess();
    else
        _showErrorMessage();
    // Sent for both answers, after the screen has reacted, but not when the screen was closed
    // during the check.
    emit passwordChecked(granted);
}

// Creates the admin page on the first grant and does nothing on a later one, so a repeated signal
// cannot add a second AdminTab to the stack.
void SettingsScreen::_grantAdminAccess() {
    if (m_adminTab)
        return;
    m_adminTab = new AdminTab(m_admin);
    m_admin->addWidget(m_adminTab);
    m_admin->setCurrentWidget(m_adminTab);
}

void SettingsScreen::_showErrorMessage() {
    auto* box = new QMessageBox(QMessageBox::NoIcon, tr("Error"), SettingsScreenState::wrongPasswordText,
                                QMessageBox::Ok, this);
    box->setObjectName("Error");
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Returns at once, so _checkPassword goes on to emit passwordChecked while the message is
    // still showing.
    box->open();
}

// The registered factory ignores the route's arguments and makes a new screen without a parent at
// each call, so every visit through it starts at the password prompt again.
void SettingsScreen::registerRoute() {
    AppNavigator::registerRoute(RouteNames::settingsScreen,
                                [](const Json&) -> QWidget* { return new SettingsScreen(); });
}
