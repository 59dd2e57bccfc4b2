// Renders the shell's screens into PNG files, to check by eye how they look
// and that Arabic words shape and read right to left inside their line:
//   shell-screenshot OUTPUT_DIR
// Run it under Xvfb (xvfb-run) or with QT_QPA_PLATFORM=offscreen.
#include "helpers/app_paths.h"
#include "helpers/language.h"
#include "screens/app_start.h"
#include "screens/app_theme.h"
#include "screens/login_screen.h"
#include "screens/splash_screen.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/app_input.h"
#include "screens/widgets/icon_button_widget.h"
#include "screens/widgets/symbols.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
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

} // namespace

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

    bool ok = save(new SplashScreen, out + "/splash.png");
    auto* login = new LoginScreen;
    QTimer::singleShot(50, &app, [&] {
        ok = save(login, out + "/login.png") && ok;
        ok = save(wordSheet(), out + "/words.png") && ok;
        app.exit(ok ? 0 : 1);
    });
    return app.exec();
}
