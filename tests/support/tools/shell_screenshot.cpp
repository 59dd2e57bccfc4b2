// Renders the shell's screens into PNG files, to check by eye how they look
// and that Arabic words shape and read right to left inside their line:
//   shell-screenshot OUTPUT_DIR
// Run it under Xvfb (xvfb-run) or with QT_QPA_PLATFORM=offscreen. The
// windows-over-windows scenes (a sheet, a message over a dialog) are taken
// from the screen itself, as the window system shows them.
#include "controller/stored_api_credentials.h"
#include "helpers/app_paths.h"
#include "helpers/language.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "printing/saved_printer.h"
#include "screens/app_start.h"
#include "screens/app_theme.h"
#include "screens/home_widget/top_bar_sub_widget/open_register_modal.h"
#include "screens/login_screen.h"
#include "screens/orders/order_sheet.h"
#include "screens/orders/view_order.h"
#include "screens/setting_widget/admin_widget/pos_permissions_widget.h"
#include "screens/setting_widget/connecting_printer.h"
#include "screens/splash_screen.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/app_input.h"
#include "screens/widgets/icon_button_widget.h"
#include "screens/widgets/message_bar.h"
#include "screens/widgets/symbols.h"
#include "state/home_widget/top_bar_sub_widget/open_register_modal_state.h"
#include "state/setting_widget/admin_widget/pos_permissions_widget_state.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

bool save(QWidget* widget, const QString& path) {
    widget->resize(1024, 700);
    widget->show();
    QApplication::processEvents();
    QApplication::processEvents();
    const bool ok = widget->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

QWidget* wordSheet() {
    auto* sheet = new QWidget;
    sheet->setStyleSheet("background: white;");
    auto* grid = new QGridLayout(sheet);
    const Language english("en"), arabic("ar");
    const char* keys[] = {
        "placeOrder",        "paid",        "FinalTotal", "SearchProducts", "NoContactsFound",
        "balanceNotAllowed", "last10Sales", "100"};
    int row = 0;
    for (const char* key : keys) {
        grid->addWidget(new QLabel(QString::fromStdString(english.getWord(key))), row, 0);
        auto* ar = new QLabel(QString::fromStdString(arabic.getWord(key)));
        QFont f = ar->font();
        f.setPixelSize(20);
        ar->setFont(f);
        // The layout stays left to right: an Arabic line starts at the left
        // too (Qt would otherwise align a right-to-left paragraph right).
        ar->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
        grid->addWidget(ar, row, 1);
        ++row;
    }
    auto* amount =
        new QLabel(QStringLiteral("%1: ﷼ 12.50").arg(QString::fromStdString(arabic.getWord("total"))));
    QFont f = amount->font();
    f.setPixelSize(22);
    amount->setFont(f);
    grid->addWidget(amount, row++, 1);

    AppButtonOptions pay;
    pay.label = QString::fromStdString(arabic.getWord("paid"));
    pay.type = ButtonType::success;
    grid->addWidget(new AppButton(pay), row, 0);
    AppButtonOptions place;
    place.label = QString::fromStdString(arabic.getWord("placeOrder"));
    place.type = ButtonType::light;
    place.style = ButtonStyleType::roundedOutlined;
    grid->addWidget(new AppButton(place), row++, 1);
    IconButtonOptions chip;
    chip.icon = Symbols::icon(Symbol::gear);
    chip.color = QColor(0xFF17A2B8);
    chip.label = QString::fromStdString(arabic.getWord("CloseRegister"));
    grid->addWidget(new IconButtonWidget(chip), row, 0);
    AppInputOptions input;
    input.hint = QString::fromStdString(arabic.getWord("SearchContacts"));
    input.prefixIcon = Symbols::icon(Symbol::person);
    grid->addWidget(new AppInput(input), row++, 1);
    return sheet;
}

// The whole screen, as the window system shows it: what a see-through
// window looks like there is only seen this way.
bool saveScreen(const QString& path) {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const bool ok = QGuiApplication::primaryScreen()->grabWindow(0).save(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

QWidget* salesLikeWindow() {
    auto* window = new QWidget;
    window->setStyleSheet("background: #F5F5F5;");
    auto* grid = new QGridLayout(window);
    for (int i = 0; i < 12; ++i) {
        auto* tile = new QLabel(QStringLiteral("Product %1\n\u00A0﷼ 12.50").arg(i + 1), window);
        tile->setAlignment(Qt::AlignCenter);
        tile->setStyleSheet("background: white; border: 1px solid #BDBDBD; border-radius: 8px;");
        grid->addWidget(tile, i / 4, i % 4);
    }
    window->setGeometry(0, 0, 1366, 768);
    return window;
}

QWidget* emojiSheet() {
    auto* sheet = new QWidget;
    sheet->setStyleSheet("background: white; font-size: 20px;");
    auto* grid = new QGridLayout(sheet);
    const char* rows[] = {"📌 Pinned",     "🛒 Cart, Retail", "📦 Products (300)",
                          "🍴 Restaurant", "💵 Cash  💳 Card",    "🧾 🖨 🗑 👁 ✎ ↩"};
    int row = 0;
    for (const char* text : rows)
        grid->addWidget(new QLabel(QString::fromUtf8(text)), row++, 0);
    return sheet;
}

} // namespace

// The scenes of the mended screens: printer cards, business type, the order
// sheet's backdrop and a message over the close-register popup and over
// the open-register dialog.
bool mendedScenes(const QString& out) {
    Settings::instance().setStringList(SettingsKeys::savedPrinters,
                                       {SavedPrinter::network("192.168.1.50", 9100).toText(),
                                        SavedPrinter::network("192.168.1.51", 9101).toText()});
    // Each is put away once taken, so the screen shots below show only theirs.
    const auto shot = [](QWidget* widget, const QString& path) {
        const bool saved = save(widget, path);
        widget->hide();
        return saved;
    };
    bool ok = shot(new ConnectingPrinter, out + "/printers.png");
    ok = shot(new POSPermissionsWidget(new POSPermissionsWidgetState(
                  []() -> QCoro::Task<std::vector<WaiterModel>> { co_return std::vector<WaiterModel>{}; })),
              out + "/business_type.png") &&
         ok;
    ok = shot(emojiSheet(), out + "/emoji.png") && ok;

    QWidget* window = salesLikeWindow();
    window->show();
    QApplication::processEvents();
    OrderSheet* sheet = OrderSheet::open(window->findChild<QLabel*>(), new ViewOrder(424242));
    ok = saveScreen(out + "/order_sheet.png") && ok;
    sheet->close();

    auto* bar = new MessageBar(window);
    auto* popup = new QDialog(window, Qt::Popup);
    popup->setStyleSheet("background: white;");
    popup->setGeometry(133, 34, 1100, 700);
    (new QGridLayout(popup))->addWidget(new QLabel("Close Register"), 0, 0, Qt::AlignTop | Qt::AlignLeft);
    popup->show();
    QApplication::processEvents();
    bar->showMessage("Register report printed", 0, MessageKind::success);
    ok = saveScreen(out + "/close_register_message.png") && ok;
    popup->close();

    // A message over a small modal dialog: beside its field and Submit.
    OpenRegisterModal* opening = OpenRegisterModal::show(window, 1, std::nullopt);
    QApplication::processEvents();
    bar->showMessage(OpenRegisterModalState::outOfRangeMessage, 0, MessageKind::error);
    ok = saveScreen(out + "/open_register_message.png") && ok;
    delete opening;
    window->close();
    return ok;
}

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: shell-screenshot OUTPUT_DIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    // A folder of its own, so no saved login or setting of this machine counts.
    QTemporaryDir home;
    AppPaths::setSupportDirOverride(home.path().toStdString());
    AppTheme::apply(app);
    AppStart::registerRoutes();
    StoredApiCredentials credentials;
    ApiCredentials::install(&credentials);

    bool ok = save(new SplashScreen, out + "/splash.png");
    auto* login = new LoginScreen;
    QTimer::singleShot(50, &app, [&] {
        ok = save(login, out + "/login.png") && ok;
        login->hide();
        ok = save(wordSheet(), out + "/words.png") && ok;
        ok = mendedScenes(out) && ok;
        app.exit(ok ? 0 : 1);
    });
    return app.exec();
}
