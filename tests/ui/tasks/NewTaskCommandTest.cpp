// The New Task command of the cells' pop-up menu: the dialog opens on the pressed cell's day,
// the month's ticks are saved before it opens, and the month is redrawn after it closes.
#include "core/io/WholeFile.h"
#include "core/store/Calenderclasses.h"
#include "ui/month/MonthGrid.h"
#include "ui/support/BoxRecorder.h"
#include "ui/support/CellCommandFixture.h"
#include "ui/support/ModalDriver.h"
#include "ui/tasks/DialogParts.h"
#include "ui/tasks/NewTaskUnit.h"
#include "ui/tasks/TaskDialogSupport.h"

#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <fstream>

namespace tallowin::testing {
namespace {

    class NewTaskCommandTest : public CellCommandTest {
    protected:
        // The clock is set through a static function and outlives the dialog, so a fixed second
        // set by one test would give its id to dialogs of later tests; an empty function takes it
        // away again.
        void TearDown() override
        {
            TNewTaskForm::SetClockForTesting({});
            CellCommandTest::TearDown();
        }

        // Right-clicks the cell of `day` and chooses "New Task"; `inDialog` runs while the
        // dialog is open.
        void NewTaskOn(int day, std::function<void(TNewTaskForm&)> inDialog)
        {
            OpenCellMenu(day);
            // The driver stands ready before the command is chosen. The tests read what `inDialog`
            // captured as soon as this function returns, so the dialog has been opened and closed
            // by then.
            const ModalDriver<TNewTaskForm> driver(std::move(inDialog));
            ChooseFromMenu("NewTask1");
        }

        // Chooses "New Task" for the cell of `day` where the command must open no dialog.
        void NewTaskOpensNothingOn(int day)
        {
            PressRight(Panel(CellOf(day)));
            const auto driver = ModalDriver<TNewTaskForm>::None();
            // Triggering the action directly bypasses the menu and does not close it, so the
            // pop-up is hidden by hand afterwards.
            Find<QAction>("NewTask1")->trigger();
            Find<QMenu>("PopupMenu1")->hide();
        }

        template <typename T> static T* In(TNewTaskForm& dialog, const char* name)
        {
            return FindControl<T>(&dialog, QLatin1String(name));
        }
        static QDate DateIn(TNewTaskForm& dialog, const char* picker)
        {
            return In<QDateEdit>(dialog, picker)->date();
        }
    };

    struct DateCase {
        int year;
        int month;
        QDate start;
        QDate end;
    };

    // The end is a count of days, not the same date a year on. From 15 January 2008 the 365 days
    // include 29 February, so they end on 14 January 2009; from 15 March 2008 they do not, and end
    // on 15 March 2009.
    TEST_F(NewTaskCommandTest, ShouldOpenOnThePressedCellsDayAndEnd365DaysLater)
    {
        OpenForm();
        for (const DateCase& c : { DateCase { 2008, 1, QDate(2008, 1, 15), QDate(2009, 1, 14) },
                 DateCase { 2008, 3, QDate(2008, 3, 15), QDate(2009, 3, 15) } }) {
            ShowMonthOf(c.year, c.month);
            // The dates are copied out while the dialog is open and compared after it has closed.
            QDate start;
            QDate end;
            NewTaskOn(15, [&](TNewTaskForm& dialog) {
                start = DateIn(dialog, "DateTimePicker1");
                end = DateIn(dialog, "DateTimePicker2");
                In<QPushButton>(dialog, "CancelBT")->click();
            });
            EXPECT_EQ(start, c.start);
            EXPECT_EQ(end, c.end);
        }
    }

    TEST_F(NewTaskCommandTest, ShouldSaveTheTicksFirstAndRedrawAfterCancelWritingNothingElse)
    {
        // The task file has to exist before OpenForm() so that the form opens with a task whose
        // box can be ticked.
        WriteTaskFile({ EveryDayTask("Stretch", 7) });
        const std::vector<TaskRecord> tasksBefore = ReadTaskFile(DataFile("Default-tasks.tsk"));
        OpenForm();
        ShowMonthOf(2008, 1);
        const int ticked = CellOf(3);
        const int selected = CellOf(9);
        ClickTickBox(ticked, 0);
        // The selection is the witness for the redraw: a redrawn month has no selected item, so
        // the index goes from 0 to -1.
        ClickItem(selected, 0);
        // Without this check the -1 expected below would also be met by a click that had selected
        // nothing.
        ASSERT_EQ(SelectedItemIndex(selected), 0);

        bool ticksSavedBeforeTheDialog = false;
        NewTaskOn(9, [&](TNewTaskForm& dialog) {
            // Looked up while the dialog is open; after it closes, the file's presence would no
            // longer tell whether the ticks were saved before or after.
            ticksSavedBeforeTheDialog = std::filesystem::exists(DataFile("Default-CK01012008.cks"));
            In<QPushButton>(dialog, "CancelBT")->click();
        });

        EXPECT_TRUE(ticksSavedBeforeTheDialog);
        EXPECT_EQ(SelectedItemIndex(selected), -1) << "the month was redrawn";
        EXPECT_TRUE(List(ticked)->IsChecked(0)) << "ticks read back";
        // Cancel leaves the task file with as many records as before the command.
        EXPECT_EQ(ReadTaskFile(DataFile("Default-tasks.tsk")).size(), tasksBefore.size());
        EXPECT_EQ(DataFiles(),
            (std::vector<std::string> { "Default-CK01012008.cks", "Default-tasks.tsk" }))
            << "the task file and the ticks; no memo";
    }

    // `days` are the days of January 2008 whose cells list the task; an empty list also means that
    // Save is expected to ask first.
    struct ShownCase {
        const char* title;
        const char* radioButton;
        bool uncheckAllWeekdays;
        std::vector<int> days;
    };

    // GoogleTest calls this to name the case in its messages instead of dumping the bytes of the
    // struct.
    void PrintTo(const ShownCase& c, std::ostream* out)
    {
        *out << c.title;
    }

    class NewTaskShownTest : public NewTaskCommandTest,
                             public ::testing::WithParamInterface<ShownCase> { };

    TEST_P(NewTaskShownTest, ShouldShowTheSavedTaskOnTheDaysItOccurs)
    {
        const ShownCase& c = GetParam();
        // A fixed second makes the new task's id known, so that FindTask() can look for it below.
        TNewTaskForm::SetClockForTesting([] { return 1'200'000'000; });
        OpenForm();
        ShowMonthOf(2008, 1);
        BoxRecorder boxes({ MessageResult::Yes }); // saved anyway when it occurs on no day
        NewTaskOn(15, [&](TNewTaskForm& dialog) {
            QTest::keyClicks(In<QLineEdit>(dialog, "TaskName"), QStringLiteral("Review"));
            ClickIndicator(In<QRadioButton>(dialog, c.radioButton));
            // The boxes open ticked, so one click unticks each. This works only after Daily has
            // been chosen, as the other kinds leave the boxes disabled.
            if (c.uncheckAllWeekdays)
                for (const char* box : WeekdayBoxNames)
                    ClickIndicator(In<QAbstractButton>(dialog, box));
            QTest::mouseClick(In<QPushButton>(dialog, "SaveBT"), Qt::LeftButton);
        });
        EXPECT_EQ(DaysListing(QStringLiteral("Review")), c.days);
        EXPECT_EQ(boxes.boxes.size(), c.days.empty() ? 1U : 0U) << "asked only for no day";
        ASSERT_NE(FindTask(1'200'000'000), nullptr);
        EXPECT_EQ(ReadTaskFile(DataFile("Default-tasks.tsk")).size(), 1U);
    }

    // The titles become part of the test names, so they must be unique and made of letters, digits
    // or underscores.
    INSTANTIATE_TEST_SUITE_P(Kinds, NewTaskShownTest,
        ::testing::Values(ShownCase { "OnlyOnce", "RadioButtonOnce", false, { 15 } },
            ShownCase { "WeeklyOnTuesdays", "RadioButtonWeekly", false, { 15, 22, 29 } },
            ShownCase { "DailyWithNoWeekday", "RadioButtonDaily", true, {} }),
        [](const ::testing::TestParamInfo<ShownCase>& info) { return info.param.title; });

    TEST_F(NewTaskCommandTest, ShouldTellOnceWhenTheTicksCannotBeSavedAndStillOpenTheDialog)
    {
        WriteTaskFile({ EveryDayTask("Stretch", 7) });
        OpenForm();
        ShowMonthOf(2008, 1);
        BoxRecorder boxes;
        // Set after the form has opened, so that the failure meets the ticks and not the opening.
        // The tick and the command that follows may together show one box only.
        SetWriteFailureAfterForTesting(0);
        ClickTickBox(CellOf(3), 0);

        // The ticks stay in memory; the user goes on.
        NewTaskOn(9, [](TNewTaskForm& dialog) { dialog.reject(); });
        // Lifted before the first ASSERT, which could leave the test early and let the failure
        // reach later tests.
        SetWriteFailureAfterForTesting(std::nullopt);

        ASSERT_EQ(boxes.boxes.size(), 1U) << "the failed save is told once";
        EXPECT_EQ(boxes.boxes[0].icon, MessageIcon::Stop);
        EXPECT_TRUE(List(CellOf(3))->IsChecked(0)) << "the tick stays after the redraw";
        EXPECT_FALSE(std::filesystem::exists(DataFile("Default-CK01012008.cks")));
    }

    TEST_F(NewTaskCommandTest, ShouldAddNoTaskToACalendarWhoseTaskFileCouldNotBeRead)
    {
        const auto taskFile = DataFile("Default-tasks.tsk");
        {
            // resize_file() needs an existing file, so one byte is written first; the inner block
            // closes the stream before the size changes.
            std::ofstream(taskFile, std::ios::binary).put('x');
        }
        // One record more than the limit makes the file too large to be read, which the first box
        // reports when the form opens.
        std::filesystem::resize_file(taskFile, (MaxTaskFileRecords + 1) * TaskRecordSize);
        BoxRecorder boxes;
        OpenForm();
        ASSERT_EQ(boxes.boxes.size(), 1U);

        // No month is chosen here, and day 1 exists in whichever month the form shows.
        NewTaskOpensNothingOn(1);

        ASSERT_EQ(boxes.boxes.size(), 2U) << "the user is told why";
        EXPECT_EQ(boxes.boxes[1].icon, MessageIcon::Warning);
        // The unchanged size shows that the file the program could not read was not written over.
        EXPECT_EQ(std::filesystem::file_size(taskFile), (MaxTaskFileRecords + 1) * TaskRecordSize);
    }

} // namespace
} // namespace tallowin::testing
