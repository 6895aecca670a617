// "Modify Selected" of the cells' pop-up menu and the Modify dialog: the question before a
// recurring task is changed, the task's own values in the controls, what Save writes back and
// what it refuses, and the task file and the month after the dialog, whichever way it closed.
#include "core/month/CheckMarks.h"
#include "core/store/Calenderclasses.h"
#include "support/TempFolder.h"
#include "ui/month/MonthGrid.h"
#include "ui/support/BoxRecorder.h"
#include "ui/support/CellCommandFixture.h"
#include "ui/support/ModalDriver.h"
#include "ui/tasks/DialogParts.h"
#include "ui/tasks/ModifyUnit.h"
#include "ui/tasks/TaskDialogSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace tallowin::testing {
namespace {

    // The two ids are fixed so that tests can look a task up by id, and the memo file name
    // Default-202 in a later test is built on the second one.
    constexpr std::int32_t OnceId = 201;
    constexpr std::int32_t DailyId = 202;
    // Bit 0 is Sunday and bit 6 Saturday, so 62 = 2 + 4 + 8 + 16 + 32 sets Monday to Friday and
    // leaves both weekend bits clear.
    constexpr std::uint8_t MondayToFriday = 62;
    // The end date is the start plus 365 days: 2008 is a leap year, so 15 January 2008 leads to 14
    // January 2009. The task still occurs on its start day only, and all seven weekday bits are
    // set although its kind does not use them.
    const TaskRecord OnceTask = MakeTask(OnceId, "Dentist visit", EncodeDate(2008, 1, 15),
        EncodeDate(2009, 1, 14), OccurrenceKind::Once, 0x7f);
    const TaskRecord WeekdayTask = MakeTask(DailyId, "Office hours", EncodeDate(2008, 1, 1),
        EncodeDate(2008, 12, 31), OccurrenceKind::Daily, MondayToFriday);

    // Drives the command as a user would: a click on an item, the cell's menu, then the dialog's
    // own controls. Tests queue the answers to message boxes in a BoxRecorder before they choose
    // the command, in the order in which the boxes will appear.
    class ModifyCommandTest : public CellCommandTest {
    protected:
        // The task file has to be written before the form opens, because the form loads it then.
        // The month is chosen last, so the cells are drawn from the loaded tasks. 1 January 2008
        // is a Tuesday, on which the expected day lists below rest.
        void OpenJanuary2008(const std::vector<TaskRecord>& tasks)
        {
            WriteTaskFile(tasks);
            OpenForm();
            ShowMonthOf(2008, 1);
        }
        // Selects item `row` on `day` and chooses "Modify Selected"; `inDialog` runs while the
        // dialog is open.
        void ModifyOn(int day, int row, std::function<void(TModifyForm&)> inDialog)
        {
            // The item is selected first because the command works on the cell's selected item.
            ClickItem(CellOf(day), row);
            OpenCellMenu(day);
            // The driver has to exist before the command is chosen: the dialog is modal, so
            // control comes back from the menu only after it has closed. For the same reason
            // callbacks may capture a test's locals by reference, and the test may read them right
            // after this call.
            const ModalDriver<TModifyForm> driver(std::move(inDialog));
            ChooseFromMenu("ModifySelected1");
        }
        // The same where the command must open no dialog.
        void ModifyOpensNothingOn(int day, int row)
        {
            ClickItem(CellOf(day), row);
            OpenCellMenu(day);
            const auto driver = ModalDriver<TModifyForm>::None();
            ChooseFromMenu("ModifySelected1");
        }
        template <typename T> static T* In(TModifyForm& dialog, const char* name)
        {
            // The name is the control's Qt object name, and T must be its widget class or a base
            // of it, as in the lookups that ask only for a QWidget.
            return FindControl<T>(&dialog, QLatin1String(name));
        }
        static void Press(TModifyForm& dialog, const char* button)
        {
            // A real mouse click goes through Qt's event handling, so a disabled button would not
            // react, whereas calling a slot directly would pass over that state.
            QTest::mouseClick(In<QPushButton>(dialog, button), Qt::LeftButton);
        }
        static void Rename(TModifyForm& dialog, const QString& name)
        {
            // Replaces the whole text in one step. Qt emits textChanged for setText but not
            // textEdited, so code that listens only for typing does not see this change.
            In<QLineEdit>(dialog, "TaskName")->setText(name);
        }
    };

    TEST_F(ModifyCommandTest, ShouldOpenAOnceTaskWithoutAQuestionShowingItsOwnValues)
    {
        OpenJanuary2008({ OnceTask });
        BoxRecorder boxes;
        QStringList shown;
        std::vector<bool> checked;
        std::vector<bool> enabled;
        ModifyOn(15, 0, [&](TModifyForm& dialog) {
            shown << dialog.windowTitle() << In<QLineEdit>(dialog, "TaskName")->text()
                  << In<QLabel>(dialog, "ID")->text()
                  << In<QDateEdit>(dialog, "DateTimePicker1")->date().toString(Qt::ISODate)
                  << In<QDateEdit>(dialog, "DateTimePicker2")->date().toString(Qt::ISODate);
            // The checked and enabled states are gathered separately because they differ here: the
            // boxes show the stored weekday bits even while the kind makes them unavailable.
            for (const char* box : WeekdayBoxNames) {
                checked.push_back(In<QCheckBox>(dialog, box)->isChecked());
                enabled.push_back(In<QCheckBox>(dialog, box)->isEnabled());
            }
            // The end date picker adds an eighth value after the seven weekday boxes, which is why
            // eight times false is expected below.
            enabled.push_back(In<QDateEdit>(dialog, "DateTimePicker2")->isEnabled());
            EXPECT_TRUE(In<QRadioButton>(dialog, "RadioButtonOnce")->isChecked());
            EXPECT_EQ(dialog.frameGeometry().size(), QSize(507, 520));
            ExpectNothingOverlapsOrIsCut(&dialog);
            // These two controls must not exist at all, so the plain Qt search is used, for which
            // a null pointer is an ordinary answer.
            EXPECT_EQ(dialog.findChild<QWidget*>(QStringLiteral("Memo1")), nullptr);
            EXPECT_EQ(dialog.findChild<QWidget*>(QStringLiteral("Label6")), nullptr);
        });
        EXPECT_TRUE(boxes.boxes.empty()) << "no question for a task that occurs once";
        EXPECT_EQ(
            shown, (QStringList { "Modify", "Dentist visit", "201", "2008-01-15", "2009-01-14" }));
        EXPECT_EQ(checked, std::vector<bool>(7, true));
        EXPECT_EQ(enabled, std::vector<bool>(8, false)) << "the kind's enabling";
    }

    TEST_F(ModifyCommandTest, ShouldAskBeforeARecurringTaskAndChangeNothingOnNo)
    {
        OpenJanuary2008({ WeekdayTask });
        // The bytes are taken after the form has opened, so the comparison covers only what the
        // command does and not anything done while loading.
        const auto taskFile = Bytes("Default-tasks.tsk");
        BoxRecorder boxes({ MessageResult::No });

        ModifyOpensNothingOn(15, 0);

        ASSERT_EQ(boxes.boxes.size(), 1U);
        EXPECT_EQ(boxes.boxes[0].text,
            QStringLiteral("This is a reoccurring task, if you continue\nall occurrences will be "
                           "modified.\n\nModify all occurrences of this task?"));
        EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("Modify"));
        EXPECT_EQ(boxes.boxes[0].icon, MessageIcon::Question);
        EXPECT_EQ(boxes.boxes[0].buttons, MessageButtons::YesNo);
        EXPECT_EQ(Bytes("Default-tasks.tsk"), taskFile);
        // A redraw clears the selection, as the Cancel test shows with -1. An index that is still
        // 0 therefore proves that answering No leaves the month untouched.
        EXPECT_EQ(SelectedItemIndex(CellOf(15)), 0) << "no redraw";
    }

    TEST_F(ModifyCommandTest, ShouldKeepTheWeekdaysWhenDailyBecomesWeekly)
    {
        OpenJanuary2008({ WeekdayTask });
        BoxRecorder boxes({ MessageResult::Yes });
        ModifyOn(15, 0, [](TModifyForm& dialog) {
            // Choosing Weekly disables the weekday boxes but must not clear them. Save still
            // writes 62, so the choice of days is not lost if the task is made daily again.
            ClickIndicator(In<QRadioButton>(dialog, "RadioButtonWeekly"));
            EXPECT_FALSE(In<QCheckBox>(dialog, "MonCK")->isEnabled());
            Press(dialog, "SaveBT");
        });
        const std::vector<TaskRecord> saved = ReadTaskFile(DataFile("Default-tasks.tsk"));
        ASSERT_EQ(saved.size(), 1U);
        EXPECT_EQ(saved[0].kind, static_cast<std::int8_t>(OccurrenceKind::Weekly));
        EXPECT_EQ(saved[0].weekDays, MondayToFriday);
        // A weekly task repeats on the weekday of its start: from Tuesday 1 January in steps of
        // seven days, which gives 8, 15, 22 and 29.
        EXPECT_EQ(DaysListing(QStringLiteral("Office")), (std::vector<int> { 1, 8, 15, 22, 29 }));
    }

    TEST_F(ModifyCommandTest, ShouldWriteAndShowTheNewStartAndEndDates)
    {
        OpenJanuary2008({ WeekdayTask });
        BoxRecorder boxes({ MessageResult::Yes });
        ModifyOn(15, 0, [](TModifyForm& dialog) {
            In<QDateEdit>(dialog, "DateTimePicker1")->setDate(QDate(2008, 1, 10));
            In<QDateEdit>(dialog, "DateTimePicker2")->setDate(QDate(2008, 1, 18));
            Press(dialog, "SaveBT");
        });
        const std::vector<TaskRecord> saved = ReadTaskFile(DataFile("Default-tasks.tsk"));
        ASSERT_EQ(saved.size(), 1U);
        EXPECT_EQ(saved[0].startDay, EncodeDate(2008, 1, 10));
        EXPECT_EQ(saved[0].endDay, EncodeDate(2008, 1, 18));
        // Both ends count. 10 January is a Thursday, so the 10th and 11th are followed by a
        // weekend without the task, then by Monday the 14th to Friday the 18th.
        EXPECT_EQ(DaysListing(QStringLiteral("Office")),
            (std::vector<int> { 10, 11, 14, 15, 16, 17, 18 }));
    }

    TEST_F(ModifyCommandTest, ShouldShowTheNewNameInEveryCellWithTheSameMemoAndTheTicksKept)
    {
        OpenJanuary2008({ WeekdayTask });
        // The memo belongs to the task through the id in its file name. Renaming must keep the id,
        // or the memo would no longer be found; the two bytes are compared afterwards to show that
        // Save does not rewrite it either.
        WriteBytes(DataFile("Default-202"), { '{', '}' });
        // The tick is set on the 2nd while the dialog is opened from the 15th, so the test also
        // covers a cell other than the one the command came from.
        ClickTickBox(CellOf(2), 0);
        BoxRecorder boxes({ MessageResult::Yes });
        ModifyOn(15, 0, [](TModifyForm& dialog) {
            Rename(dialog, QStringLiteral("Café hours"));
            Press(dialog, "SaveBT");
        });
        const std::vector<int> weekdays { 1, 2, 3, 4, 7, 8, 9, 10, 11, 14, 15, 16, 17, 18, 21, 22,
            23, 24, 25, 28, 29, 30, 31 };
        EXPECT_EQ(DaysListing(QStringLiteral("Café hours")), weekdays);
        EXPECT_TRUE(DaysListing(QStringLiteral("Office")).empty());
        // The file holds names in Windows-1252, where é is the single byte E9. The space after the
        // escape matters in C++: a hex digit there, such as a letter from a to f, would be read as
        // part of the same escape.
        EXPECT_EQ(ReadTaskFile(DataFile("Default-tasks.tsk"))[0].Name(), "Caf\xe9 hours");
        EXPECT_EQ(Bytes("Default-202"), (std::vector<unsigned char> { '{', '}' }));
        EXPECT_TRUE(List(CellOf(2))->IsChecked(0)) << "the tick survives the redraw";
        // One mark in the month's file means that the redraw neither dropped the tick nor wrote it
        // a second time.
        EXPECT_EQ(ReadCheckMarks(DataFile("Default-CK01012008.cks")).size(), 1U);
    }

    // The lookup goes by id and takes the first match. Both tasks have id 201, so the click on the
    // 16th, where only the second one occurs, still opens and renames the first. The second must
    // come through with its own name.
    TEST_F(ModifyCommandTest, ShouldChangeTheTaskNearerTheHeadWhenTwoShareAnId)
    {
        TaskRecord first = OnceTask;
        TaskRecord second = OnceTask;
        second.SetName("Second task");
        second.startDay = EncodeDate(2008, 1, 16);
        OpenJanuary2008({ first, second });
        BoxRecorder boxes;
        QString shownName;
        ModifyOn(16, 0, [&](TModifyForm& dialog) {
            shownName = In<QLineEdit>(dialog, "TaskName")->text();
            Rename(dialog, QStringLiteral("First renamed"));
            Press(dialog, "SaveBT");
        });
        EXPECT_EQ(shownName, QStringLiteral("Dentist visit"));
        const std::vector<TaskRecord> saved = ReadTaskFile(DataFile("Default-tasks.tsk"));
        ASSERT_EQ(saved.size(), 2U);
        EXPECT_EQ(saved[0].Name(), "First renamed");
        EXPECT_EQ(saved[1].Name(), "Second task");
    }

    // Escape is Cancel.
    TEST_F(ModifyCommandTest, ShouldWriteNothingButRedrawAfterCancelWithTheTaskAsItWas)
    {
        OpenJanuary2008({ OnceTask });
        const auto taskFile = Bytes("Default-tasks.tsk");
        SetWriteFailureAfterForTesting(0); // any write would fail and be told
        BoxRecorder boxes;
        // The first pass closes with the button and the second with Escape, in the same open form.
        // The second pass therefore also starts from what the first one left behind.
        for (const bool escape : { false, true }) {
            ModifyOn(15, 0, [escape](TModifyForm& dialog) {
                Rename(dialog, QStringLiteral("Not kept"));
                if (escape) {
                    // The key goes to the name field, which has no use for Escape and lets it pass
                    // on to the dialog, where Qt treats it as a rejection.
                    QTest::keyClick(FindControl<QLineEdit>(&dialog, "TaskName"), Qt::Key_Escape);
                    EXPECT_FALSE(dialog.isVisible());
                } else {
                    Press(dialog, "CancelBT");
                }
            });
            EXPECT_EQ(Bytes("Default-tasks.tsk"), taskFile);
            // Cancel redraws the month and so loses the selection, unlike No to the question about
            // a recurring task, which never gets as far as the dialog.
            EXPECT_EQ(SelectedItemIndex(CellOf(15)), -1) << "redrawn";
        }
        // The setting lives outside this test object, so it has to be taken back or later writes
        // would fail as well. The empty list of boxes then shows that no write was even tried, not
        // merely that the file kept its bytes.
        SetWriteFailureAfterForTesting(std::nullopt);
        EXPECT_TRUE(boxes.boxes.empty());
    }

    TEST_F(ModifyCommandTest, ShouldShowATaskWithNoEndCheckedAndKeepItOpenOnSave)
    {
        TaskRecord open = WeekdayTask;
        // An open end is stored as the date 31 December 9999. The dialog shows it as a checked box
        // and a disabled picker, and Save has to turn the checked box back into that date instead
        // of storing the date the picker displays.
        open.endDay = EncodeDate(9999, 12, 31);
        OpenJanuary2008({ open });
        BoxRecorder boxes({ MessageResult::Yes });
        bool checked = false;
        bool pickerEnabled = true;
        QDate shownEnd;
        ModifyOn(15, 0, [&](TModifyForm& dialog) {
            checked = In<QCheckBox>(dialog, "NoEndCB")->isChecked();
            pickerEnabled = In<QDateEdit>(dialog, "DateTimePicker2")->isEnabled();
            shownEnd = In<QDateEdit>(dialog, "DateTimePicker2")->date();
            Rename(dialog, QStringLiteral("Office hours, always"));
            Press(dialog, "SaveBT");
        });
        EXPECT_TRUE(checked);
        EXPECT_FALSE(pickerEnabled);
        EXPECT_EQ(shownEnd, QDate(2008, 12, 31)) << "start + 365 days, should the box be cleared";
        const std::vector<TaskRecord> saved = ReadTaskFile(DataFile("Default-tasks.tsk"));
        ASSERT_EQ(saved.size(), 1U);
        EXPECT_EQ(saved[0].endDay, EncodeDate(9999, 12, 31));
        EXPECT_EQ(saved[0].Name(), "Office hours, always");
    }

    TEST_F(ModifyCommandTest, ShouldAskBeforeSavingATaskThatOccursOnNoDayAndKeepItOnNo)
    {
        OpenJanuary2008({ WeekdayTask });
        const auto taskFile = Bytes("Default-tasks.tsk");
        // The answers are used in order: Yes to changing a recurring task, No to the first Save,
        // Yes to the second.
        BoxRecorder boxes({ MessageResult::Yes, MessageResult::No, MessageResult::Yes });
        bool stayedOpen = false;
        TaskRecord inMemory;
        ModifyOn(15, 0, [&](TModifyForm& dialog) {
            // The new end is the day before the start of 1 January 2008, so the range is empty and
            // no weekday bit can make the task occur.
            In<QDateEdit>(dialog, "DateTimePicker2")->setDate(QDate(2007, 12, 31));
            Press(dialog, "SaveBT");
            stayedOpen = dialog.isVisible();
            // The record is copied between the two presses, because the second Save changes the
            // task and would hide an early change made before the question was answered.
            inMemory = FindTask(DailyId)->record;
            if (stayedOpen)
                Press(dialog, "SaveBT");
        });
        ASSERT_EQ(boxes.boxes.size(), 3U);
        EXPECT_EQ(boxes.boxes[1].text,
            QStringLiteral("This task does not occur on any day. Save it anyway?"));
        EXPECT_EQ(boxes.boxes[1].defaultButton, MessageResult::No);
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(inMemory.endDay, WeekdayTask.endDay) << "No changes nothing";
        const std::vector<TaskRecord> saved = ReadTaskFile(DataFile("Default-tasks.tsk"));
        ASSERT_EQ(saved.size(), 1U);
        EXPECT_EQ(saved[0].endDay, EncodeDate(2007, 12, 31)) << "saved on Yes";
        EXPECT_NE(Bytes("Default-tasks.tsk"), taskFile);
    }

    struct RefusedNameCase {
        const char* title;
        QString name;
    };

    // GoogleTest finds this function through the namespace of its argument and prints the title in
    // failure messages; without it the struct would be shown as raw bytes.
    void PrintTo(const RefusedNameCase& c, std::ostream* out)
    {
        *out << c.title;
    }

    class ModifyRefusedNameTest : public ModifyCommandTest,
                                  public ::testing::WithParamInterface<RefusedNameCase> { };

    // A refused name gives a single warning, and both the dialog and the task in memory stay as
    // they are. The task occurs once, so no question about recurring tasks comes before that
    // warning.
    TEST_P(ModifyRefusedNameTest, ShouldWarnAndKeepTheTaskAndTheDialog)
    {
        OpenJanuary2008({ OnceTask });
        BoxRecorder boxes;
        bool stayedOpen = false;
        ModifyOn(15, 0, [&](TModifyForm& dialog) {
            Rename(dialog, GetParam().name);
            Press(dialog, "SaveBT");
            stayedOpen = dialog.isVisible();
        });
        EXPECT_TRUE(stayedOpen);
        ASSERT_EQ(boxes.boxes.size(), 1U);
        EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("Warning"));
        EXPECT_EQ(boxes.boxes[0].icon, MessageIcon::Warning);
        EXPECT_EQ(FindTask(OnceId)->record.Name(), "Dentist visit");
    }

    // The second name is refused because Cyrillic letters have no place in Windows-1252, the
    // encoding of names in the task file. The titles become part of the test names, so they must
    // be unique and use only letters, digits and underscores.
    INSTANTIATE_TEST_SUITE_P(Names, ModifyRefusedNameTest,
        ::testing::Values(RefusedNameCase { "FourLetters", QStringLiteral("Four") },
            RefusedNameCase { "NotWindows1252", QStringLiteral("Встреча") }),
        [](const ::testing::TestParamInfo<RefusedNameCase>& info) { return info.param.title; });

    TEST_F(ModifyCommandTest, ShouldLeaveAnUnknownKindAndEveryControlEnabled)
    {
        TaskRecord odd = OnceTask;
        // Kind 9 matches none of the radio buttons. Ordinal 2 and weekday 3 still have to show, as
        // 2ND and Tuesday, since weekdays are counted here from Sunday as 1.
        odd.kind = 9;
        odd.weekOrdinal = 2;
        odd.ordinalWeekday = 3;
        OpenJanuary2008({ odd, EveryDayTask("Every day", 7) });
        // A kind beyond 5 occurs on no day, so no item leads to it: edit its node directly.
        cTask* task = FindTask(OnceId);
        ASSERT_NE(task, nullptr);
        TModifyForm dialog(form.get());
        BoxRecorder boxes({ MessageResult::Yes }); // it occurs on no day: saved anyway
        const ModalDriver<TModifyForm> driver([](TModifyForm& open) {
            for (const char* button : { "RadioButtonOnce", "RadioButtonDaily", "RadioButtonWeekly",
                     "RadioButtonMonthly", "RadioButtonOnThe", "RadioButtonYearly" })
                EXPECT_FALSE(In<QRadioButton>(open, button)->isChecked()) << button;
            // Enabling follows the kind, and with an unknown kind nothing is switched off. The
            // same picker and weekday boxes are disabled for a task that occurs once.
            for (const char* control :
                { "DateTimePicker2", "SunCK", "What1ST2ND3RD4TH", "WhatDay" })
                EXPECT_TRUE(In<QWidget>(open, control)->isEnabled()) << control;
            EXPECT_EQ(
                In<QComboBox>(open, "What1ST2ND3RD4TH")->currentText(), QStringLiteral("2ND"));
            EXPECT_EQ(In<QComboBox>(open, "WhatDay")->currentText(), QStringLiteral("Tuesday"));
            Press(open, "SaveBT");
        });
        dialog.EditTask(task);
        // The single box is the question about a task that occurs on no day. EditTask is called
        // directly here, and the question about recurring tasks does not appear on this path.
        EXPECT_EQ(boxes.boxes.size(), 1U);
        // With no radio button checked, Save has no new kind to write and must keep the 9 instead
        // of falling back to a known kind.
        EXPECT_EQ(task->record.kind, 9);
        EXPECT_EQ(task->record.weekOrdinal, 2);
        EXPECT_EQ(task->record.ordinalWeekday, 3);
    }

    TEST_F(ModifyCommandTest, ShouldChangeNothingInACalendarWhoseTaskFileCouldNotBeRead)
    {
        WriteTaskFile({ OnceTask });
        const auto taskFile = DataFile("Default-tasks.tsk");
        // One record more than the limit makes the whole file unreadable for the program. The
        // length stays an exact multiple of the record size, so the count is the only thing wrong
        // with the size.
        std::filesystem::resize_file(taskFile, (MaxTaskFileRecords + 1) * TaskRecordSize);
        // The recorder has to stand before the form opens, because the failed load is reported at
        // that moment and gives the first of the two boxes.
        BoxRecorder boxes;
        OpenForm();
        // Nothing was loaded, so a task is put into memory to give the 15th an item that can be
        // clicked.
        AppendTask(OnceTask);
        ShowMonthOf(2008, 1);

        ModifyOpensNothingOn(15, 0);

        ASSERT_EQ(boxes.boxes.size(), 2U);
        EXPECT_EQ(boxes.boxes[1].icon, MessageIcon::Warning);
        // The size is unchanged, so the file was not replaced by the one task in memory, which
        // would have destroyed the records that could not be read.
        EXPECT_EQ(std::filesystem::file_size(taskFile), (MaxTaskFileRecords + 1) * TaskRecordSize);
    }

    // An extended task as the dialog shows it, and what Save then leaves of it.
    struct ExtendedCase {
        const char* title;
        TaskRecord task;
        int day; // a day of January 2008 on which it occurs
        const char* kindButton;
        std::vector<const char*> weekdays; // the checked weekday boxes
        const char* ordinal;
        const char* weekday;
        bool lastDay;
        bool orLastDay;
        // The value as the spin box shows it, which may differ from the stored one: a stored
        // interval of 0 appears as 1.
        int every;
        // The unit follows both kind and number: 1 gives "month" and 3 gives "months", while a
        // daily task with interval 2 counts in "weeks".
        const char* unit;
        // The dates in the order of the record, written month first and without leading zeros.
        QStringList skipped;
    };

    void PrintTo(const ExtendedCase& c, std::ostream* out)
    {
        *out << c.title;
    }

    // Works on its own copy of the task, so the argument stays as it was. Only the first skipCount
    // entries of the skipped array count, and the list given must fit into that array because the
    // copy does not check its length.
    TaskRecord Extended(TaskRecord task, std::uint8_t flags, std::uint8_t every,
        std::vector<DayNumber> skipped = {})
    {
        task.recurFlags = flags;
        task.interval = every;
        task.skipCount = static_cast<std::uint8_t>(skipped.size());
        std::copy(skipped.begin(), skipped.end(), task.skipped.Change());
        return task;
    }

    // It has to stand above the table of cases: objects at namespace scope in one file are
    // initialised from top to bottom, and the table copies this list.
    const std::vector<const char*> AllWeekdays(WeekdayBoxNames.begin(), WeekdayBoxNames.end());

    // Each case pairs a stored record with what the controls must show. The mask 0b0010010 sets
    // bits 1 and 4, Monday and Thursday. Ordinal 4 with the LastWeekday flag reads LAST instead of
    // 4TH. The extra 0x80 in the gym case has no control, so only the comparison after Save can
    // show whether it survives.
    const ExtendedCase ExtendedCases[] = {
        { "Every2WeeksOnMondayAndThursdayWithSkippedDays",
            Extended(MakeTask(211, "Standup pair", EncodeDate(2008, 1, 3), NoEndDay,
                         OccurrenceKind::Daily, 0b0010010, 1, 1),
                0, 2, { EncodeDate(2008, 1, 17), EncodeDate(2008, 2, 14) }),
            3, "RadioButtonDaily", { "MonCK", "ThuCK" }, "1ST", "Sunday", false, false, 2, "weeks",
            { "1/17/2008", "2/14/2008" } },
        { "LastFridayEvery3Months",
            Extended(MakeTask(212, "Last Friday", EncodeDate(2008, 1, 25), EncodeDate(2012, 1, 1),
                         OccurrenceKind::OnThe, 0x7f, 4, 6),
                RecurFlag::LastWeekday, 3),
            25, "RadioButtonOnThe", AllWeekdays, "LAST", "Friday", false, false, 3, "months", {} },
        { "MonthlyOnTheLastDay",
            Extended(MakeTask(213, "Pay rent", EncodeDate(2008, 1, 31), EncodeDate(2012, 1, 1),
                         OccurrenceKind::Monthly, 0x7f, 1, 1),
                RecurFlag::LastDayOfMonth, 0),
            31, "RadioButtonMonthly", AllWeekdays, "1ST", "Sunday", true, false, 1, "month", {} },
        { "Every6MonthsOrTheLastDayWithAnUnknownBit",
            Extended(MakeTask(214, "Gym fees", EncodeDate(2008, 1, 30), EncodeDate(2012, 1, 1),
                         OccurrenceKind::Monthly, 0x7f, 2, 3),
                RecurFlag::OrLastDay | 0x80, 6),
            30, "RadioButtonMonthly", AllWeekdays, "2ND", "Tuesday", false, true, 6, "months", {} },
        { "YearlyEvery2YearsWithoutEnd",
            Extended(MakeTask(215, "Birthday of Anna", EncodeDate(2008, 1, 15), NoEndDay,
                         OccurrenceKind::Yearly, 0x7f, 3, 3),
                0, 2),
            15, "RadioButtonYearly", AllWeekdays, "3RD", "Tuesday", false, false, 2, "years", {} },
    };

    class ModifyExtendedTest : public ModifyCommandTest,
                               public ::testing::WithParamInterface<ExtendedCase> { };

    // A Save without any edit must give back the same record, including the parts that the dialog
    // does not show, such as reservedInt and the unknown flag bit. An interval of 0 must also stay
    // 0 although the spin box shows 1.
    TEST_P(ModifyExtendedTest, ShouldShowTheExtensionsAndSaveTheTaskBackUnchanged)
    {
        const ExtendedCase& c = GetParam();
        TaskRecord task = c.task;
        task.reservedInt = 7; // carried as it was
        OpenJanuary2008({ task });
        const auto taskFile = Bytes("Default-tasks.tsk");
        BoxRecorder boxes({ MessageResult::Yes });
        ModifyOn(c.day, 0, [&c](TModifyForm& dialog) {
            EXPECT_TRUE(In<QRadioButton>(dialog, c.kindButton)->isChecked());
            // The names are compared as text through string_view; comparing the two char pointers
            // would test addresses instead of letters.
            for (const char* box : WeekdayBoxNames)
                EXPECT_EQ(In<QCheckBox>(dialog, box)->isChecked(),
                    std::find_if(c.weekdays.begin(), c.weekdays.end(),
                        [box](const char* on) { return std::string_view(on) == box; })
                        != c.weekdays.end())
                    << box;
            EXPECT_EQ(
                In<QComboBox>(dialog, "What1ST2ND3RD4TH")->currentText(), QLatin1String(c.ordinal));
            EXPECT_EQ(In<QComboBox>(dialog, "WhatDay")->currentText(), QLatin1String(c.weekday));
            EXPECT_EQ(In<QCheckBox>(dialog, "LastDayCB")->isChecked(), c.lastDay);
            EXPECT_EQ(In<QCheckBox>(dialog, "OrLastDayCB")->isChecked(), c.orLastDay);
            EXPECT_EQ(In<QSpinBox>(dialog, "IntervalSE")->value(), c.every);
            EXPECT_EQ(In<QLabel>(dialog, "IntervalUnitLabel")->text(), QLatin1String(c.unit));
            EXPECT_EQ(In<QCheckBox>(dialog, "NoEndCB")->isChecked(), c.task.endDay == NoEndDay);
            QStringList skipped;
            auto* list = In<QListWidget>(dialog, "SkippedDaysLB");
            for (int row = 0; row < list->count(); ++row)
                skipped << list->item(row)->text();
            EXPECT_EQ(skipped, c.skipped);
            Press(dialog, "SaveBT");
            EXPECT_FALSE(dialog.isVisible());
        });
        ASSERT_NE(FindTask(task.id), nullptr);
        // Comparing the encoded records covers the fields in their stored form at once, and the
        // next check makes sure that the file agrees with the task in memory.
        EXPECT_EQ(EncodeTaskRecord(FindTask(task.id)->record), EncodeTaskRecord(task));
        EXPECT_EQ(Bytes("Default-tasks.tsk"), taskFile);
    }

    INSTANTIATE_TEST_SUITE_P(Extensions, ModifyExtendedTest, ::testing::ValuesIn(ExtendedCases),
        [](const ::testing::TestParamInfo<ExtendedCase>& info) { return info.param.title; });

    TEST_F(ModifyCommandTest, ShouldSaveANewIntervalAndTheLastWeekdayAndShowThem)
    {
        // January 2008: Tuesdays on the 1st, 8th, 15th, 22nd, 29th.
        const TaskRecord tuesdays = MakeTask(221, "Tuesday class", EncodeDate(2008, 1, 1),
            EncodeDate(2008, 12, 31), OccurrenceKind::Weekly, 0x7f, 1, 1);
        OpenJanuary2008({ tuesdays });
        BoxRecorder boxes({ MessageResult::Yes, MessageResult::Yes });
        ModifyOn(15, 0, [](TModifyForm& dialog) {
            auto* every = In<QSpinBox>(dialog, "IntervalSE");
            every->setFocus();
            // Selecting the old number first makes the typed 2 replace it; otherwise the digit
            // would be added to the 1 already there.
            every->selectAll();
            QTest::keyClicks(every, QStringLiteral("2"));
            Press(dialog, "SaveBT");
        });
        // Every second week counted from the start on the 1st: the 8th and 22nd drop out, and the
        // 1st, 15th and 29th remain.
        EXPECT_EQ(DaysListing(QStringLiteral("Tuesday class")), (std::vector<int> { 1, 15, 29 }));
        ASSERT_EQ(ReadTaskFile(DataFile("Default-tasks.tsk")).size(), 1U);
        EXPECT_EQ(ReadTaskFile(DataFile("Default-tasks.tsk"))[0].interval, 2);

        // The 29th still carries the task after the first change, so there is an item to select
        // for the second one.
        ModifyOn(29, 0, [](TModifyForm& dialog) {
            ClickIndicator(In<QRadioButton>(dialog, "RadioButtonOnThe"));
            auto* ordinal = In<QComboBox>(dialog, "What1ST2ND3RD4TH");
            ordinal->setFocus();
            QTest::keyClick(ordinal, Qt::Key_Down); // 1ST to 2ND
            QTest::keyClick(ordinal, Qt::Key_Down);
            QTest::keyClick(ordinal, Qt::Key_Down);
            QTest::keyClick(ordinal, Qt::Key_Down); // LAST
            auto* weekday = In<QComboBox>(dialog, "WhatDay");
            weekday->setFocus();
            QTest::keyClick(weekday, Qt::Key_Down); // Sunday to Monday
            Press(dialog, "SaveBT");
        });
        const TaskRecord saved = ReadTaskFile(DataFile("Default-tasks.tsk")).at(0);
        // LAST is not an ordinal of its own in the file: it is stored as 4 together with the
        // LastWeekday flag. The interval of 2 from the first Save stays, but now counts months, so
        // February is empty.
        EXPECT_EQ(saved.weekOrdinal, 4);
        EXPECT_EQ(saved.recurFlags, RecurFlag::LastWeekday);
        // The last Monday of every other month from January: 28 January, 31 March.
        EXPECT_EQ(DaysListing(QStringLiteral("Tuesday class")), (std::vector<int> { 28 }));
        ShowMonthOf(2008, 2);
        EXPECT_TRUE(DaysListing(QStringLiteral("Tuesday class")).empty());
        ShowMonthOf(2008, 3);
        EXPECT_EQ(DaysListing(QStringLiteral("Tuesday class")), (std::vector<int> { 31 }));
    }

    TEST_F(ModifyCommandTest, ShouldRestoreASkippedDayOnSaveAndKeepItSkippedOnCancel)
    {
        // The weekly days would be 1, 8, 15, 22 and 29. With the 8th, 22nd and 29th skipped, only
        // the 1st and 15th are shown.
        const TaskRecord skipping = Extended(MakeTask(231, "Weekly yoga", EncodeDate(2008, 1, 1),
                                                 EncodeDate(2008, 12, 31), OccurrenceKind::Weekly),
            0, 0, { EncodeDate(2008, 1, 8), EncodeDate(2008, 1, 22), EncodeDate(2008, 1, 29) });
        OpenJanuary2008({ skipping });
        ASSERT_EQ(DaysListing(QStringLiteral("Weekly yoga")), (std::vector<int> { 1, 15 }));
        // Used for both rounds. It expects the same three skipped days at the start each time, so
        // its second run also checks that Cancel did not remove one from the task in memory.
        const auto restoreThe22nd = [](TModifyForm& dialog) {
            auto* list = In<QListWidget>(dialog, "SkippedDaysLB");
            auto* restore = In<QPushButton>(dialog, "RestoreBT");
            EXPECT_FALSE(restore->isEnabled()) << "nothing selected";
            // A Qt item view takes mouse input on its viewport, and visualItemRect is given in the
            // viewport's coordinates. Row 1 is the second entry, 22 January.
            QTest::mouseClick(
                list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
            EXPECT_TRUE(restore->isEnabled());
            QTest::mouseClick(restore, Qt::LeftButton);
            QStringList shown;
            for (int row = 0; row < list->count(); ++row)
                shown << list->item(row)->text();
            EXPECT_EQ(shown, (QStringList { "1/8/2008", "1/29/2008" }));
        };
        const auto taskFile = Bytes("Default-tasks.tsk");
        BoxRecorder boxes({ MessageResult::Yes, MessageResult::Yes });
        ModifyOn(15, 0, [&](TModifyForm& dialog) {
            restoreThe22nd(dialog);
            Press(dialog, "CancelBT");
        });
        EXPECT_EQ(Bytes("Default-tasks.tsk"), taskFile) << "Cancel keeps the day skipped";
        EXPECT_EQ(DaysListing(QStringLiteral("Weekly yoga")), (std::vector<int> { 1, 15 }));

        ModifyOn(15, 0, [&](TModifyForm& dialog) {
            restoreThe22nd(dialog);
            Press(dialog, "SaveBT");
        });
        const TaskRecord saved = ReadTaskFile(DataFile("Default-tasks.tsk")).at(0);
        // Only the first skipCount entries are read, since the array can be longer. The 29th has
        // to move up into the place of the restored day, so that no gap is left among the counted
        // entries.
        EXPECT_EQ(
            std::vector<DayNumber>(saved.skipped.begin(), saved.skipped.begin() + saved.skipCount),
            (std::vector<DayNumber> { EncodeDate(2008, 1, 8), EncodeDate(2008, 1, 29) }));
        EXPECT_EQ(DaysListing(QStringLiteral("Weekly yoga")), (std::vector<int> { 1, 15, 22 }));
    }

} // namespace
} // namespace tallowin::testing
