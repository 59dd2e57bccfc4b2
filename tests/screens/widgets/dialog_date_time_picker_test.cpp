/*
 * Drives the date and time dialogs through their own child widgets and checks what each pending
 * pick finally yields. A pick opens its dialog as soon as it is called, so a test starts the task,
 * finds the dialog, acts on it, and only then runs the task for its answer. A cancelled pick
 * yields an empty optional. The last test works instead on the process-wide installed picker.
 */
#include "screens/widgets/date_picker_dialog.h"
#include "screens/widgets/dialog_date_time_picker.h"
#include "screens/widgets/time_picker_dialog.h"
#include "shell_fixture.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

class DialogDateTimePickerTest : public ShellTest {
protected:
    // Gives null unless exactly one window of type D is open, so a missing dialog and a second one
    // both fail the caller's check.
    template <typename D> D* shownDialog() {
        const auto open = openWindows<D>();
        return open.size() == 1 ? open.front() : nullptr;
    }
    DialogDateTimePicker m_picker;
};

TEST_F(DialogDateTimePickerTest, DateDialogOffersItsRangeAndAnswersTheChosenDay) {
    auto task = m_picker.pickDate(QDate(2026, 3, 5), QDate(2020, 1, 1), QDate(2100, 1, 1));
    auto* dialog = shownDialog<DatePickerDialog>();
    ASSERT_NE(dialog, nullptr);
    QCalendarWidget* calendar = dialog->findChild<QCalendarWidget*>("Calendar");
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 3, 5));
    EXPECT_EQ(calendar->minimumDate(), QDate(2020, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2100, 1, 1));

    calendar->setSelectedDate(QDate(2019, 6, 1));
    EXPECT_EQ(calendar->selectedDate(), QDate(2020, 1, 1)) << "a day before the first cannot be chosen";
    calendar->setSelectedDate(QDate(2027, 3, 5));
    QTest::mouseClick(dialog->findChild<QPushButton*>("OK"), Qt::LeftButton);
    EXPECT_EQ(runTask(std::move(task)), QDate(2027, 3, 5));
}

TEST_F(DialogDateTimePickerTest, CancelAndEscapeAnswerNothing) {
    auto byButton = m_picker.pickDate(QDate(2026, 3, 5), QDate(2000, 1, 1), QDate(2101, 1, 1));
    QTest::mouseClick(shownDialog<DatePickerDialog>()->findChild<QPushButton*>("Cancel"), Qt::LeftButton);
    EXPECT_EQ(runTask(std::move(byButton)), std::nullopt);

    auto byEscape = m_picker.pickTime(QTime(14, 7));
    auto* dialog = shownDialog<TimePickerDialog>();
    ASSERT_NE(dialog, nullptr);
    // QDialog turns the Escape key into reject(), so this takes the same path as the key.
    dialog->reject();
    EXPECT_EQ(runTask(std::move(byEscape)), std::nullopt);
}

TEST_F(DialogDateTimePickerTest, TimeDialogStartsAtTheMinuteAndAnswersWithoutSeconds) {
    auto task = m_picker.pickTime(QTime(14, 7, 45));
    auto* dialog = shownDialog<TimePickerDialog>();
    ASSERT_NE(dialog, nullptr);
    QTimeEdit* edit = dialog->findChild<QTimeEdit*>("Time");
    EXPECT_EQ(edit->time(), QTime(14, 7));
    // The 12 seconds are set on purpose: the answer must equal 09:30:00, so seconds that survived
    // would fail the comparison.
    edit->setTime(QTime(9, 30, 12));
    QTest::mouseClick(dialog->findChild<QPushButton*>("OK"), Qt::LeftButton);
    EXPECT_EQ(runTask(std::move(task)), QTime(9, 30));
}

TEST(DateTimePickerSeam, WithoutAnInstalledPickerEveryQuestionIsCancelled) {
    // The shell's routes install the dialogs; take them away for this test.
    DateTimePicker& shell = DateTimePicker::installed();
    // The reference is taken before uninstalling, because installed() answers with a different
    // picker afterwards. The checks are EXPECTs, which do not return early, so the reinstall at
    // the end is reached and later tests find the dialogs again.
    DateTimePicker::uninstall(&shell);
    EXPECT_EQ(runTask(DateTimePicker::installed().pickDate(QDate(2026, 1, 1), QDate(2020, 1, 1),
                                                           QDate(2100, 1, 1))),
              std::nullopt);
    EXPECT_EQ(runTask(DateTimePicker::installed().pickTime(QTime(10, 0))), std::nullopt);
    DateTimePicker::install(&shell);
}
