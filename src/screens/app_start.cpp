#include "screens/app_start.h"

#include "database/claim_gate.h"
#include "database/database_helper.h"
#include "helpers/app_paths.h"
#include "helpers/desktop_notifications.h"
#include "helpers/language.h"
#include "helpers/log.h"
#include "screens/app_navigator.h"
#include "screens/cash_drawer/cash_drawer_open_screen.h"
#include "screens/customer_due/customer_due_page.h"
#include "screens/expense/expense_view.h"
#include "screens/home_widget/home_screen.h"
#include "screens/kitchen_display/kitchen_display_page.h"
#include "screens/load_backend_widget/load_backend_data_screen.h"
#include "screens/login_screen.h"
#include "screens/main_window_app.h"
#include "screens/multi_window.h"
#include "screens/non_sync/non_sync_page.h"
#include "screens/orders/last_sale_page.h"
#include "screens/orders/running_orders_page.h"
#include "screens/product/add_product_widget.h"
#include "screens/product/product_management_page.h"
#include "screens/purchase/add_purchase_screen.h"
#include "screens/purchase/purchase_management_page.h"
#include "screens/setting_widget/settings_screen.h"
#include "screens/stock/stock_screen.h"
#include "screens/sub_window_app.h"
#include "screens/web_view/web_view_page.h"
#include "screens/widgets/dialog_date_time_picker.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace {

void onNotificationTap(const std::string& payload) {
    Log::line("Notification clicked! Payload: " + payload);
}

QCoro::Task<void> showWindow(WindowManager* manager) {
    co_await manager->show();
    co_await manager->focus();
    co_await manager->setFullScreen(true);
}

// A store that cannot be opened stops the program with a plain reason
// instead of a window that never gets its first screen.
QWidget* databaseErrorWindow(const std::string& reason) {
    const std::string path = AppPaths::file(DatabaseHelper::fileName);
    Log::line("❌ The database cannot be opened: " + path + ": " + reason);
    auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Quorbel POS"),
                                QObject::tr("The database cannot be opened.\n\nFile: %1\nReason: %2")
                                    .arg(QString::fromStdString(path), QString::fromStdString(reason)));
    box->setObjectName("DatabaseErrorWindow");
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, qApp, [] { QCoreApplication::exit(1); });
    box->show();
    return box;
}

QCoro::Task<QWidget*> startMainWindow(AppStartState::Collaborators with) {
    auto* window = new MainWindowApp();
    WindowManager* manager = &window->windowManager();
    co_await manager->ensureInitialized();
    WindowOptions options;
    manager->waitUntilReadyToShow(options, [manager] { return showWindow(manager); });

    AppStartState decisions(std::move(with));
    const AppStartState::StoreOpening opening = co_await decisions.openStore();
    if (opening.store == AppStartState::Store::failed) {
        window->hide();
        window->deleteLater();
        co_return databaseErrorWindow(opening.failure);
    }
    window->run();
    co_return window;
}

QCoro::Task<void> run(QStringList arguments, std::shared_ptr<QPointer<QWidget>> started) {
    QWidget* window = co_await AppStart::start(std::move(arguments));
    *started = window;
    if (auto* main = qobject_cast<MainWindowApp*>(window)) {
        // Queued: the window is still inside its close when it says so, and
        // a customer window open beside it would keep the program running.
        QObject::connect(main, &MainWindowApp::closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        // Closed while the store was being opened.
        if (main->hasClosed())
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
    // A customer window started on its own is shown by nobody else.
    if (window && !window->isVisible())
        window->show();
}

} // namespace

namespace AppStart {

void registerRoutes() {
    DialogDateTimePicker::installDefault();
    HomeScreen::registerRoute();
    LoadBackendDataScreen::registerRoute();
    SettingsScreen::registerRoute();
    CashDrawerOpenScreen::registerRoute();
    CustomerDuePage::registerRoute();
    StockScreen::registerRoute();
    ExpenseView::registerRoute();
    AddProductWidget::registerRoute();
    ProductManagementPage::registerRoute();
    PurchaseManagementPage::registerRoute();
    AddPurchaseScreen::registerRoute();
    KitchenDisplayPage::registerRoute();
    NonSyncPage::registerRoute();
    RunningOrdersPage::registerRoute();
    LastSalePage::registerRoute();
    WebViewPage::registerRoute();
    AppNavigator::registerRoute(RouteNames::loginScreen,
                                [](const Json&) -> QWidget* { return new LoginScreen(); });
    MultiWindow::setLauncher([](QStringList arguments) { return start(std::move(arguments)); });
}

QCoro::Task<QWidget*> start(QStringList arguments, AppStartState::Collaborators with) {
    const DesktopNotifications::Identity identity{"quorbelpos", "com.example.quorbelpos",
                                                  "123e4567-e89b-12d3-a456-426614174000"};
    co_await DesktopNotifications::instance().initialize(identity, onNotificationTap);
    Language language = co_await Language::loadLanguage();

    AppStartState::Launch launch = AppStartState::launchFor(arguments);
    if (launch.customerWindow)
        co_return new SubWindowApp(launch.windowId, std::move(launch.arguments), std::move(language));
    currentLanguage() = std::move(language);
    co_return co_await startMainWindow(std::move(with));
}

int exec(QStringList arguments) {
    // The till's close ends the program (MainWindowApp::closed()), not its
    // window going: the close waits on after that for the posts it stopped.
    // The customer window's own program, and the window that says the store
    // cannot be opened, end it as they close.
    if (!AppStartState::launchFor(arguments).customerWindow)
        QGuiApplication::setQuitOnLastWindowClosed(false);
    auto started = std::make_shared<QPointer<QWidget>>();
    QTimer::singleShot(0, qApp, [arguments, started] { run(arguments, started); });
    const int code = QApplication::exec();
    // No claim of a sale is written from now on, and one written that its
    // post never took over is given back, on the store's thread before it
    // closes.
    ClaimGate::shared().close();
    delete started->data();
    MultiWindow::closeAll();
    // Screens and pop-ups already let go of, before the globals they use.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return code;
}

} // namespace AppStart
