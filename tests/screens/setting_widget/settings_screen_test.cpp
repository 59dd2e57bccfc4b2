/*
 * Drives the settings screen as a user would: through the password dialog into the admin tab, then
 * by chips to its panels, checking widgets, stored settings, recorded messages and log output. The
 * helpers build on each other: admin() enters the default password, enter() opens the dialog and
 * waits for the result signal, and press() steps the fake clock before each click. Password
 * checks, image uploads and credential saves may finish after the click, so the tests spy on a
 * signal before pressing and wait only if it has not come yet. Panels are replaced when the chip
 * changes, so a panel pointer is good only until then.
 */
#include "controller/auth_requirements_controller.h"
#include "fake_image_picker.h"
#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "recording_shell_events.h"
#include "screens/setting_widget/admin_tab.h"
#include "screens/setting_widget/admin_widget/admin_api_widget.h"
#include "screens/setting_widget/admin_widget/admin_server_widget.h"
#include "screens/setting_widget/admin_widget/image_upload_widget.h"
#include "screens/setting_widget/admin_widget/pos_permissions_widget.h"
#include "screens/setting_widget/admin_widget/waiter_ip_settings_widget.h"
#include "screens/setting_widget/settings_screen.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/app_input.h"
#include "screens/widgets/image_picker.h"
#include "shell_fixture.h"
#include "state/setting_widget/admin_widget/admin_api_widget_state.h"
#include "state/setting_widget/admin_tab_state.h"
#include "state/setting_widget/admin_widget/pos_permissions_widget_state.h"
#include "state/setting_widget/settings_screen_state.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QThreadPool>

#include <fstream>
#include <sstream>

namespace {

// Every text a person can see or copy out of the tree.
QStringList visibleTexts(const QWidget* root) {
    QStringList texts;
    // findChildren goes through all descendants, hidden ones included, but not the root itself.
    // Something is therefore collected even if it is not on screen at the moment.
    for (const QObject* o : root->findChildren<QObject*>()) {
        // text() returns the real content even while displayText() shows a mask, so a secret
        // sitting behind dots is caught too.
        if (auto* e = qobject_cast<const QLineEdit*>(o))
            texts << e->text() << e->placeholderText() << e->displayText();
        if (auto* l = qobject_cast<const QLabel*>(o))
            texts << l->text();
        if (auto* b = qobject_cast<const QAbstractButton*>(o))
            texts << b->text() << b->toolTip();
        if (auto* t = qobject_cast<const QTableWidget*>(o))
            for (int r = 0; r < t->rowCount(); ++r)
                for (int c = 0; c < t->columnCount(); ++c)
                    if (t->item(r, c))
                        texts << t->item(r, c)->text();
    }
    return texts;
}

// Returns the raw text rather than parsed JSON, so a search finds a secret wherever it stands in
// the file.
std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

class SettingsScreenTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ShellEvents::install(&m_shell);
        // This default password is what admin() types, and it counts as long as no password is
        // saved in the settings. The temporary stream closes at the end of the statement, so the
        // file is complete before a screen is opened.
        std::ofstream(supportDir() + "/installation.json") << R"({"default_password": "246810"})";
    }
    // Undoes SetUp in reverse, taking out m_shell while the base fixture is still up.
    void TearDown() override {
        ShellEvents::uninstall(&m_shell);
        ShellTest::TearDown();
    }
    SettingsScreen* openScreen() {
        auto* screen = own(new SettingsScreen());
        screen->resize(1000, 700);
        screen->show();
        return screen;
    }
    // Moves past the button press guard, then presses.
    void press(QAbstractButton* button) {
        // A failed ASSERT leaves only this helper, not the test that called it, so the test goes
        // on after the failure is recorded.
        ASSERT_NE(button, nullptr);
        m_timers->advance(300);
        button->click();
        FakeTimers::settle();
    }
    // Returns null when no dialog came up; callers check before they use it.
    QDialog* passwordDialog(SettingsScreen* screen) {
        press(screen->findChild<AppButton*>("Enter Password to Access Admin Settings"));
        return screen->findChild<QDialog*>("Enter Admin Password");
    }
    // Types an entry and presses OK; true when access was granted.
    bool enter(SettingsScreen* screen, const QString& entry) {
        QDialog* dialog = passwordDialog(screen);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return false;
        EXPECT_EQ(dialog->findChild<AppInput*>("Password")->text(), "") << "a new dialog opens empty";
        dialog->findChild<AppInput*>("Password")->setText(entry);
        // The spy has to exist before OK is pressed, because the result may arrive while press()
        // is still settling the events.
        QSignalSpy checked(screen, &SettingsScreen::passwordChecked);
        press(dialog->findChild<AppButton*>("OK"));
        // wait() asks for a further emission. Calling it after the signal has already come would
        // run into the 5 second limit, hence the test for an empty spy.
        if (checked.isEmpty())
            EXPECT_TRUE(checked.wait(5000));
        FakeTimers::settle();
        return !checked.isEmpty() && checked.first().first().toBool();
    }
    // Works only while the default password is valid, so a test that saves its own password has to
    // call enter() instead. Callers check the returned tab for null.
    AdminTab* admin(SettingsScreen* screen) {
        EXPECT_TRUE(enter(screen, "246810"));
        return screen->adminTab();
    }
    // A missing child is reported by name here, before the caller uses the returned pointer.
    template <typename T> T* field(QWidget* root, const char* name) {
        T* found = root->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    RecordingShellEvents m_shell;
};

TEST_F(SettingsScreenTest, TheScreenOpensOnColorAndTheAdminTabAsksForThePassword) {
    SettingsScreen* screen = openScreen();
    EXPECT_EQ(screen->tabs()->count(), 3);
    EXPECT_EQ(screen->tabs()->tabText(0), "Color");
    EXPECT_EQ(screen->tabs()->tabText(2), "Admin");
    EXPECT_EQ(screen->tabs()->currentIndex(), 0);
    // The tab page is there from the start, but its AdminTab is created only once a password has
    // been accepted.
    EXPECT_EQ(screen->adminTab(), nullptr);
}

// A wrong entry shows the error and keeps the button; the right one opens the
// tab at once; a new opening of the screen asks again.
TEST_F(SettingsScreenTest, OnlyTheRightEntryOpensTheAdminTabForThisOpeningOnly) {
    Settings::instance().setHashed(SettingsKeys::adminSettingPassword, "Shop-7");
    SettingsScreen* screen = openScreen();
    EXPECT_FALSE(enter(screen, "246810")) << "a saved password replaces the default";
    auto* error = screen->findChild<QMessageBox*>("Error");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), "Incorrect password. Please try again.");
    error->accept();
    FakeTimers::settle();
    EXPECT_EQ(screen->adminTab(), nullptr);
    // Differs from the saved password only in the case of one letter, so the comparison must
    // respect case.
    EXPECT_FALSE(enter(screen, "shop-7"));
    EXPECT_TRUE(enter(screen, "Shop-7"));
    ASSERT_NE(screen->adminTab(), nullptr);
    screen->tabs()->setCurrentIndex(0);
    screen->tabs()->setCurrentIndex(2);
    EXPECT_TRUE(screen->adminTab()->isVisible()) << "switching tabs keeps access";

    // Access belongs to one screen's state and is not saved: the second screen is locked although
    // the first has just been opened with the right password.
    SettingsScreen* again = openScreen();
    EXPECT_EQ(again->adminTab(), nullptr);
    EXPECT_FALSE(again->state()->adminAccess());
}

TEST_F(SettingsScreenTest, EnterDoesNothingAndEscapeCancels) {
    SettingsScreen* screen = openScreen();
    QDialog* dialog = passwordDialog(screen);
    ASSERT_NE(dialog, nullptr);
    QSignalSpy checked(screen, &SettingsScreen::passwordChecked);
    auto* input = dialog->findChild<AppInput*>("Password");
    // The right password is typed on purpose. If a key press did submit the dialog, the check
    // would run and the spy would see it.
    input->setText("246810");
    EXPECT_TRUE(input->isObscured());
    // Return and the keypad's Enter are different keys in Qt, so both are tried.
    for (auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(input, key);
        FakeTimers::settle();
    }
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(checked.isEmpty());
    // The dialog may be deleted when it closes. The guarded pointer turns null in that case, so
    // either a deleted or a hidden dialog counts as cancelled.
    QPointer<QDialog> guard(dialog);
    QTest::keyClick(input, Qt::Key_Escape);
    FakeTimers::settle();
    EXPECT_TRUE(!guard || !guard->isVisible());
    EXPECT_TRUE(checked.isEmpty());
    EXPECT_EQ(screen->adminTab(), nullptr);
}

TEST_F(SettingsScreenTest, ClosingTheScreenWhileThePasswordIsCheckedIsHarmless) {
    Settings::instance().setHashed(SettingsKeys::adminSettingPassword, "Shop-7");
    QPointer<SettingsScreen> screen = openScreen();
    QDialog* dialog = passwordDialog(screen);
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<AppInput*>("Password")->setText("Shop-7");
    // The clock is moved and the button clicked by hand because press() would also settle the
    // events, which could finish the password check before the screen is deleted.
    m_timers->advance(300);
    dialog->findChild<AppButton*>("OK")->click();
    delete screen.data();
    // Lets a check still running in the thread pool finish, then delivers whatever it queued, so
    // that a late result meets the deleted screen inside this test.
    QThreadPool::globalInstance()->waitForDone();
    FakeTimers::settle();
    EXPECT_TRUE(screen.isNull());
}

TEST_F(SettingsScreenTest, ChipsSelectOneSectionAndLeavingOneLosesWhatWasTyped) {
    SettingsScreen* screen = openScreen();
    AdminTab* tab = admin(screen);
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(qobject_cast<AdminServerWidget*>(tab->panel()));
    EXPECT_TRUE(field<QAbstractButton>(tab, "Choose Server")->isChecked());
    // Keeping the pointer shows whether a press on the selected chip rebuilds the panel; a rebuilt
    // one would lose what was typed.
    QWidget* first = tab->panel();
    press(field<QAbstractButton>(tab, "Choose Server"));
    EXPECT_EQ(tab->panel(), first) << "the selected chip changes nothing";
    EXPECT_TRUE(field<QAbstractButton>(tab, "Choose Server")->isChecked());

    press(field<QAbstractButton>(tab, "Waiter IP"));
    ASSERT_TRUE(qobject_cast<WaiterIpSettingsWidget*>(tab->panel()));
    EXPECT_FALSE(field<QAbstractButton>(tab, "Choose Server")->isChecked());
    field<AppInput>(tab->panel(), "Enter IP (e.g. 192.168.1.100)")->setText("10.1.1.1");
    // Going to another section and back without saving drops the typed address, so the field is
    // empty again below.
    press(field<QAbstractButton>(tab, "Features Setting"));
    press(field<QAbstractButton>(tab, "Waiter IP"));
    EXPECT_EQ(field<AppInput>(tab->panel(), "Enter IP (e.g. 192.168.1.100)")->text(), "");
    field<AppInput>(tab->panel(), "Enter IP (e.g. 192.168.1.100)")->setText(" 10.1.1.1 ");
    // This is the save button inside the panel. The chip in the tab has the shorter name "Waiter
    // IP", and the two are easily confused.
    press(field<QAbstractButton>(tab->panel(), "Waiter IP Address"));
    EXPECT_EQ(Settings::instance().getString(SettingsKeys::waiterIpAddress), "10.1.1.1");
    EXPECT_EQ(m_shell.messages().back().text, "Waiter IP Address saved successfully");

    SettingsScreen* again = openScreen();
    AdminTab* fresh = admin(again);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(qobject_cast<AdminServerWidget*>(fresh->panel())) << "a new screen starts at Choose Server";
}

// The radio saves and reports its choice; the panel and what its fields hold
// stay. The address text outlives a chip switch while no choice is saved.
TEST_F(SettingsScreenTest, ARadioKeepsThePanelAndItsTexts) {
    SettingsScreen* screen = openScreen();
    AdminTab* tab = admin(screen);
    ASSERT_NE(tab, nullptr);
    QWidget* panel = tab->panel();
    // isVisibleTo asks whether the field would show if the panel did, so the answer does not
    // depend on the state of the window.
    EXPECT_FALSE(field<AppInput>(panel, "Server IP Address")->isVisibleTo(panel));
    field<AppInput>(panel, "Server IP Address")->setText("10.0.0.5");
    press(field<QAbstractButton>(tab, "Image Upload"));
    press(field<QAbstractButton>(tab, "Choose Server"));
    // The chips have replaced the panel, so it is fetched again before its fields are used.
    panel = tab->panel();
    EXPECT_EQ(field<AppInput>(panel, "Server IP Address")->text(), "10.0.0.5") << "nothing saved yet";
    field<AppInput>(panel, "Database Name")->setText("pos_shop");

    // Pressing the radio saves the fields along with the choice. That is how "pos_shop" reaches
    // the settings below without the Save button.
    press(field<QRadioButton>(panel, "SQL Server"));
    EXPECT_EQ(tab->panel(), panel);
    EXPECT_TRUE(field<QRadioButton>(panel, "SQL Server")->isChecked());
    // The radio for the local store has its stored value as object name, so the settings constant
    // finds it.
    EXPECT_FALSE(field<QRadioButton>(panel, SettingsKeys::localStoreValue)->isChecked());
    EXPECT_TRUE(field<AppInput>(panel, "Database Name")->isVisibleTo(panel));
    EXPECT_EQ(field<AppInput>(panel, "Database Name")->text(), "pos_shop");
    EXPECT_EQ(tab->state()->storeChoice(), SettingsKeys::sqlServerValue);
    EXPECT_EQ(Settings::instance().getString(SettingsKeys::serverDatabaseName), "pos_shop");
    EXPECT_TRUE(m_shell.messages().empty()) << "a radio shows no message";

    field<AppInput>(panel, "Server IP Address")->setText("10.0.0.9");
    press(field<QAbstractButton>(tab, "Waiter IP"));
    press(field<QAbstractButton>(tab, "Choose Server"));
    EXPECT_EQ(field<AppInput>(tab->panel(), "Server IP Address")->text(), "10.0.0.5")
        << "with a saved choice the section shows what is saved";
    // Unlike the radio, the Save button does report success with a message.
    press(field<AppButton>(tab->panel(), "Save"));
    EXPECT_EQ(m_shell.messages().back().text, "Server data saved successfully!");
}

// The SQL Server password and the client secret never appear in a widget,
// on the console or in the settings file.
TEST_F(SettingsScreenTest, NoSecretIsShownLoggedOrStoredInClear) {
    // Capturing starts before the secrets are stored, so anything logged while storing them is
    // searched as well.
    LogCapture log;
    auto& s = Settings::instance();
    s.setString(SettingsKeys::selectedServer, SettingsKeys::localStoreValue);
    s.setSealed(SettingsKeys::serverPassword, "Mssql-Secret-1");
    ASSERT_TRUE(runTask(
        AuthRequirementsController().insertAuthData("https://office.example", "3", "Client-Secret-2")));

    SettingsScreen* screen = openScreen();
    AdminTab* tab = admin(screen);
    ASSERT_NE(tab, nullptr);
    press(field<QAbstractButton>(tab, "API Credentials"));
    auto* api = qobject_cast<AdminApiWidget*>(tab->panel());
    ASSERT_NE(api, nullptr);
    // The table exists only after the rows have loaded, so the test polls for it for up to 5
    // seconds while events keep running.
    ASSERT_TRUE(
        QTest::qWaitFor([api] { return api->findChild<QTableWidget*>("CredentialRows") != nullptr; }, 5000));
    const Json rows = runTask(AdminApiWidgetState::loadData());
    ASSERT_EQ(rows.size(), 1u);
    // The row's id is read back instead of assumed, because the edit button's name is made from
    // it.
    const QString id = QString::number(rows[0]["id"].get<long long>());
    // The byte array behind constData() is a temporary that lives until the end of this whole
    // statement, long enough for the lookup.
    press(field<QAbstractButton>(api, ("Edit Entry " + id).toUtf8().constData()));
    EXPECT_TRUE(field<AppButton>(api, "Update")->isVisibleTo(api));
    EXPECT_EQ(field<AppInput>(api, "Network URL")->text(), "https://office.example");
    EXPECT_EQ(field<AppInput>(api, "Client Secret")->text(), "");
    // The eye action shows a masked field in clear, so the texts gathered next would contain the
    // secret if the field held it.
    field<AppInput>(api, "Client Secret")->eyeAction()->trigger();
    const QString all = visibleTexts(screen).join("|");
    EXPECT_FALSE(all.contains("Client-Secret-2")) << all.toStdString();
    EXPECT_FALSE(all.contains("Mssql-Secret-1"));

    QSignalSpy finished(api, &AdminApiWidget::actionFinished);
    press(field<AppButton>(api, "Update"));
    if (finished.isEmpty())
        ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(m_shell.messages().back().text, "Data updated successfully!");
    // Update ran with an empty secret field. The stored secret is unchanged, so empty means "keep"
    // and not "erase".
    EXPECT_EQ(runTask(AdminApiWidgetState::loadData())[0]["client_secret"], "Client-Secret-2");

    press(field<QAbstractButton>(tab, "Choose Server"));
    // Choosing the radio saves the server fields while the password field is empty, which is the
    // same case for the SQL Server password.
    press(field<QRadioButton>(tab->panel(), "SQL Server"));
    EXPECT_EQ(s.getSealed(SettingsKeys::serverPassword), "Mssql-Secret-1") << "the empty field kept it";
    EXPECT_FALSE(visibleTexts(screen).join("|").contains("Mssql-Secret-1"));

    // Searched last so that the log and the file cover every save and display above.
    for (const char* secret : {"Mssql-Secret-1", "Client-Secret-2"}) {
        EXPECT_FALSE(log.contains(secret)) << secret;
        EXPECT_EQ(fileText(s.filePath()).find(secret), std::string::npos) << secret;
    }
}

TEST_F(SettingsScreenTest, PickedImagesAppendToTheGrid) {
    FakeImagePicker picker;
    ImagePicker::install(&picker);
    QStringList paths;
    // The pictures are 40, 50, 60 and 70 pixels wide and differ in their red value (0, 60, 120,
    // 180), so no two are alike.
    for (int i = 0; i < 4; ++i) {
        QImage image(40 + i * 10, 30, QImage::Format_RGB32);
        image.fill(QColor(60 * i, 100, 200));
        paths << QString::fromStdString(supportDir()) + QString("/p%1.png").arg(i);
        ASSERT_TRUE(image.save(paths.back()));
    }
    SettingsScreen* screen = openScreen();
    AdminTab* tab = admin(screen);
    ASSERT_NE(tab, nullptr);
    press(field<QAbstractButton>(tab, "Image Upload"));
    auto* upload = qobject_cast<ImageUploadWidget*>(tab->panel());
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(upload->shownImages(), 0);
    EXPECT_FALSE(field<AppButton>(upload, "Clear Images")->isVisibleTo(upload));
    // One picture, then three. Appending gives 1 + 3 = 4, while replacing would leave 3.
    for (const QStringList& batch : {paths.mid(0, 1), paths.mid(1, 3)}) {
        picker.paths = batch;
        // Made anew for each batch, so the signal of the first upload cannot pass for that of the
        // second.
        QSignalSpy finished(upload, &ImageUploadWidget::uploadFinished);
        press(field<AppButton>(upload, "Upload Images"));
        if (finished.isEmpty())
            ASSERT_TRUE(finished.wait(5000));
    }
    EXPECT_EQ(upload->shownImages(), 4);
    EXPECT_EQ(Settings::instance().getStringList(SettingsKeys::imageBase64List)->size(), 4u);
    EXPECT_TRUE(field<AppButton>(upload, "Clear Images")->isVisibleTo(upload));
    press(field<AppButton>(upload, "Clear Images"));
    EXPECT_EQ(upload->shownImages(), 0);
    // Clearing removes the key itself instead of storing an empty list.
    EXPECT_FALSE(Settings::instance().contains(SettingsKeys::imageBase64List));
    // The picker is a local object, so it has to be taken out before it goes out of scope.
    ImagePicker::uninstall(&picker);
}

// The permission panel over a fixed staff list: one switch per stored key,
// rows per business type, and "No staff available" without staff.
TEST_F(SettingsScreenTest, PermissionSwitchesWriteTheSelectedMembersList) {
    WaiterModel mona;
    mona.id = 12;
    mona.firstName = "Mona";
    mona.username = "mona";
    // The coroutine awaits nothing, so settling the events once is enough for the panel to receive
    // its staff.
    auto staff = [mona]() -> QCoro::Task<std::vector<WaiterModel>> {
        std::vector<WaiterModel> list{mona};
        co_return list;
    };
    // Nothing saved: the panel marks what the login applies, and writes nothing.
    auto* unsaved = own(new POSPermissionsWidget(new POSPermissionsWidgetState(staff)));
    FakeTimers::settle();
    EXPECT_TRUE(unsaved->findChild<QAbstractButton*>("Retail")->isChecked());
    EXPECT_FALSE(unsaved->findChild<QAbstractButton*>("Restaurant")->isChecked());
    EXPECT_FALSE(Settings::instance().contains(SettingsKeys::permissionAppType));

    // Stored before the next panel is built, so that it starts with the restaurant rows.
    Settings::instance().setString(SettingsKeys::permissionAppType, "restaurant");
    auto* panel = own(new POSPermissionsWidget(new POSPermissionsWidgetState(staff)));
    FakeTimers::settle();
    EXPECT_EQ(panel->findChild<QCheckBox*>("unit"), nullptr) << "hidden for a restaurant";
    ASSERT_NE(panel->findChild<QCheckBox*>("table"), nullptr);
    EXPECT_NE(panel->findChild<QCheckBox*>("runningOrder_reprint"), nullptr);
    EXPECT_NE(panel->findChild<QCheckBox*>("last10Sales_reprint"), nullptr);
    panel->findChild<QCheckBox*>("last10Sales_reprint")->click();
    FakeTimers::settle();
    // The key ends in the member's id, 12 for Mona, and the stored entry is the object name of the
    // clicked switch.
    EXPECT_EQ(Settings::instance().getStringList("decline_12"),
              (std::vector<std::string>{"last10Sales_reprint"}));
    EXPECT_TRUE(panel->findChild<QCheckBox*>("last10Sales_reprint")->isChecked());
    // Both names end in "_reprint", so this shows that the full name, prefix included, decides
    // which switch changes.
    EXPECT_FALSE(panel->findChild<QCheckBox*>("runningOrder_reprint")->isChecked());
    // Changing the business type swaps the rows of the open panel: "table" goes and "unit" comes.
    press(panel->findChild<QAbstractButton*>("Retail"));
    EXPECT_EQ(panel->findChild<QCheckBox*>("table"), nullptr);
    ASSERT_NE(panel->findChild<QCheckBox*>("unit"), nullptr);

    auto none = []() -> QCoro::Task<std::vector<WaiterModel>> { co_return std::vector<WaiterModel>{}; };
    auto* empty = own(new POSPermissionsWidget(new POSPermissionsWidgetState(none)));
    FakeTimers::settle();
    EXPECT_NE(empty->findChild<QLabel*>("No staff available"), nullptr);
    EXPECT_EQ(empty->findChild<QCheckBox*>("paid"), nullptr);
}
