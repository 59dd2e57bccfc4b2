/*
 * Builds the bar's row of buttons once, in the constructor, and passes nearly all presses on to
 * the state object. The state answers through two signals: one repaints the dot and the weighing
 * label, the other opens the register modal. Hidden keys decide which items are built at all, so
 * the weighing and menu pointers may stay null. The state's opening work waits for the first show
 * event, and the push socket starts after that, from the event loop.
 */
#include "screens/home_widget/top_bar_widget.h"

#include "helpers/app_globals.h"
#include "helpers/language.h"
#include "screens/app_navigator.h"
#include "screens/home_widget/top_bar_sub_widget/cash_drawer_button.h"
#include "screens/home_widget/top_bar_sub_widget/close_register_dialog.h"
#include "screens/home_widget/top_bar_sub_widget/open_register_modal.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/screen_text.h"
#include "screens/widgets/symbols.h"
#include "state/home_widget/top_bar_widget_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <map>

namespace {

// A glyph drawn as an icon, for the symbols the shared set lacks.
QIcon glyph(const QString& text, const QColor& colour) {
    // Drawn at 48 pixels and shown smaller, so the glyph is scaled down rather than up.
    QPixmap pixmap(48, 48);
    // A new pixmap holds undefined pixels, so it is cleared before anything is drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(colour);
    QFont font = painter.font();
    font.setPixelSize(30);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, text);
    return QIcon(pixmap);
}

// The bar's drawn icons, made by the first bar and shared by every bar after
// it (each screen builds a bar of its own). Emptied with the application, as
// icons must not outlive it.
QIcon topBarIcon(const QString& key, const std::function<QIcon()>& make) {
    // The map is created once and never freed. Only its icons are dropped when the application
    // object goes, so the pointer stays valid. The clean-up routine must be a plain function and
    // can capture nothing, which is why it reaches the map through the static.
    static std::map<QString, QIcon>* icons = [] {
        auto* made = new std::map<QString, QIcon>();
        qAddPostRoutine([] { icons->clear(); });
        return made;
    }();
    auto found = icons->find(key);
    // The drawing function runs only when the key is missing. A key must therefore stand for one
    // drawing: a second drawing under "home" would never be made, and the first icon would be
    // returned.
    if (found == icons->end())
        found = icons->emplace(key, make()).first;
    return found->second;
}

} // namespace

TopBarWidget::TopBarWidget(QWidget* parent) : TopBarWidget(nullptr, parent) {}

// Without a state the bar makes its own. Either way the state ends up as a child of the bar and is
// deleted with it, so a caller must not delete it or share it between bars.
TopBarWidget::TopBarWidget(TopBarWidgetState* state, QWidget* parent)
    : QFrame(parent), m_state(state ? state : new TopBarWidgetState(this)) {
    if (state)
        state->setParent(this);
    setObjectName("TopBarWidget");
    setFixedHeight(64);
    setStyleSheet("QFrame#TopBarWidget { background-color: #05549B; }");
    // Must come before the first refresh, which uses the dot made here without checking it.
    build();
    connect(m_state, &TopBarWidgetState::changed, this, &TopBarWidget::refresh);
    connect(m_state, &TopBarWidgetState::openRegisterRequested, this, &TopBarWidget::showOpenRegister);
    // Gives the dot its colour and tooltip at once, without waiting for the state's first change.
    refresh();
}

void TopBarWidget::build() {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);

    auto* home = new QToolButton(this);
    home->setObjectName("Home");
    home->setIcon(topBarIcon(QStringLiteral("home"), [] { return glyph(QStringLiteral("⌂"), Qt::white); }));
    home->setIconSize(QSize(32, 32));
    home->setAutoRaise(true);
    home->setCursor(Qt::PointingHandCursor);
    connect(home, &QToolButton::clicked, this, [this] { m_state->goHome(); });
    row->addWidget(home);
    // The dot sits over the home button's top-right corner.
    m_dot = new QLabel(home);
    m_dot->setObjectName("StatusDot");
    m_dot->setFixedSize(12, 12);
    // The row has not been laid out yet, so the button's size hint stands in for its width. The
    // icon size has to be set before this for the hint to count it.
    m_dot->move(home->sizeHint().width() - 12, 0);
    row->addStretch();

    TopBarWidgetState* state = m_state;
    // Shared recipe for the text buttons: small size, with a 200 ms debounce on presses. The
    // object name is fixed, while the label may be translated.
    auto button = [this](const char* name, const QString& label, ButtonType type,
                         std::function<void()> press) {
        AppButtonOptions options;
        options.label = label;
        options.type = type;
        options.size = ButtonSize::sm;
        options.pressDebounceMs = 200;
        options.onPressed = std::move(press);
        auto* b = new AppButton(options, this);
        b->setObjectName(name);
        return b;
    };
    for (const TopBarWidgetState::Item& item : TopBarWidgetState::rowItems()) {
        row->addSpacing(10);
        // A hidden item still takes its place in the row as an empty widget of zero size. The
        // spacing before it stays too, so two hidden neighbours leave 20 pixels of gap.
        if (AppGlobals::isHidden(item.key)) {
            row->addWidget(new QWidget(this), 0);
            row->itemAt(row->count() - 1)->widget()->setFixedSize(0, 0);
            continue;
        }
        const std::string key = item.key;
        if (key == "closeRegister") {
            row->addWidget(button("CloseRegister", word("CloseRegister"), ButtonType::warning,
                                  [this] { openCloseRegister(); }));
        } else if (key == "runningOrder" || key == "last10Sales" || key == "nonSynced" || key == "stock") {
            // Of the four keys let in here, "stock" is the one left for the last branch and gets
            // the danger colour.
            const ButtonType type = key == "runningOrder"  ? ButtonType::success
                                    : key == "last10Sales" ? ButtonType::info
                                    : key == "nonSynced"   ? ButtonType::warning
                                                           : ButtonType::danger;
            // The press handler keeps this pointer, not a copy of the text, so the text must live
            // as long as the button. The menu entries below copy theirs into a string instead.
            const char* route = item.value;
            row->addWidget(
                button(item.label, word(item.label), type, [state, route] { state->openRoute(route); }));
        } else if (key == "openDrawer") {
            row->addWidget(new CashDrawerButton(this));
        } else if (key == "weightScale") {
            // Kept in a member because its label changes later; refresh() skips it when this key
            // is hidden.
            m_weighing = button("WeightScaleToggle", QString::fromStdString(m_state->weighingLabel()),
                                ButtonType::info, [state] { state->toggleWeightScale(); });
            row->addWidget(m_weighing);
        } else if (key == "language") {
            AppButtonOptions options;
            options.label = QStringLiteral("Languange");
            options.type = ButtonType::light;
            options.style = ButtonStyleType::floatingIcon;
            options.shape = FloatingIconShape::rounded;
            options.size = ButtonSize::xsm;
            options.icon = topBarIcon(QStringLiteral("language"),
                                      [] { return glyph(QStringLiteral("文A"), Qt::black); });
            options.pressDebounceMs = 200;
            options.onPressed = [state] { state->changeLanguage(); };
            auto* language = new AppButton(options, this);
            language->setObjectName("Languange");
            row->addWidget(language);
        } else if (key == "setting") {
            auto* gear = new QToolButton(this);
            gear->setObjectName("Setting");
            gear->setIcon(
                topBarIcon(QStringLiteral("gear"), [] { return Symbols::icon(Symbol::gear, Qt::white); }));
            gear->setIconSize(QSize(28, 28));
            gear->setAutoRaise(true);
            m_menu = new QMenu(this);
            m_menu->setObjectName("TopBarMenu");
            for (const TopBarWidgetState::Item& entry : TopBarWidgetState::menuEntries()) {
                // Unlike in the row, a hidden menu entry leaves nothing behind.
                if (AppGlobals::isHidden(entry.key))
                    continue;
                QAction* action = m_menu->addAction(QString::fromUtf8(entry.label));
                action->setObjectName(QString::fromUtf8(entry.label));
                const std::string value = entry.value;
                connect(action, &QAction::triggered, this, [state, value] { state->select(value); });
            }
            // The point is the button's lower left corner, so the menu drops down from under the
            // gear. popup() returns at once and does not wait for a choice.
            connect(gear, &QToolButton::clicked, this,
                    [this, gear] { m_menu->popup(gear->mapToGlobal(QPoint(0, gear->height()))); });
            row->addWidget(gear);
        }
    }
}

void TopBarWidget::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    if (m_opened)
        return;
    // Show events come again whenever the bar is hidden and shown. The flag is set before the work
    // starts, so a show event arriving during it cannot start it twice.
    m_opened = true;
    // First shown, so the screen already sits on its route.
    QPointer<TopBarWidget> self(this);
    // A route name source set earlier by the caller is kept. The one made here holds a guarded
    // pointer and gives an empty name once the bar is gone.
    if (!m_state->hasRouteName())
        m_state->setRouteName([self]() { return self ? AppNavigator::routeNameOf(self) : std::string(); });
    m_state->initState();
    // A zero timer puts the socket off until control is back in the event loop, after initState()
    // has returned and this show event is done.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->m_state->startPushSocket();
    });
}

void TopBarWidget::refresh() {
    const std::string& status = m_state->status();
    // Any status other than the two named, an empty one included, shows yellow.
    const QString colour = status == "Online" ? "#4CAF50" : status == "Offline" ? "#F44336" : "#FFEB3B";
    m_dot->setProperty("statusColour", colour);
    // The radius is half the dot's 12 pixels, which makes it a circle.
    m_dot->setStyleSheet(QString("background-color: %1; border-radius: 6px;").arg(colour));
    m_dot->setToolTip(
        status == "Offline"
            ? QStringLiteral("<span style='font-size:12pt'>Your device is offline. You can still make "
                             "sales, but they will be saved locally.<br>Make sure you already created "
                             "a register.<br>These sales will appear in NonSync and can be pushed "
                             "online later.</span>")
            : QString());
    if (m_weighing)
        m_weighing->setLabel(QString::fromStdString(m_state->weighingLabel()));
}

void TopBarWidget::showOpenRegister(long long locationId, std::optional<std::string> cashReturned) {
    OpenRegisterModal::show(this, locationId, std::move(cashReturned));
}

void TopBarWidget::openCloseRegister() {
    QWidget* host = window();
    auto* dialog = new CloseRegisterDialog(host);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Capped by the window: over an 800 by 600 window the dialog is 800 by 600, over a larger one
    // at most 1100 by 700. The size must be set before the move, which centres by it: in a 1280 by
    // 800 window the dialog starts 90 pixels in and 50 down.
    dialog->resize(qMin(1100, host->width()), qMin(700, host->height()));
    dialog->move(host->mapToGlobal(host->rect().center()) - dialog->rect().center());
    dialog->show();
}
