// Edit > Undo and Redo over every kind of step a user takes: each step taken back leaves the
// files, the order of the tasks and the month as they were before it, done again as they were
// after it; a step whose write fails is told and leaves everything, its history included, as
// it was. The day window takes back and does again its own steps while it is open.
#include "core/io/WholeFile.h"
#include "core/month/CheckMarks.h"
#include "core/store/Calenderclasses.h"
#include "platform/MessageBox.h"
#include "ui/day/DayWindowFixture.h"
#include "ui/tasks/ModifyUnit.h"
#include "ui/tasks/NewTaskUnit.h"

#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <map>

namespace tallowin::testing {
namespace {

    // Answers Yes and OK to every question, as a user going ahead does, and keeps each box.
    class GoAhead {
    public:
        GoAhead()
        {
            SetMessageBoxResponderForTesting([this](const MessageBoxRequest& box) {
                boxes.push_back(box);
                return box.buttons == MessageButtons::YesNo ? MessageResult::Yes
                                                            : MessageResult::Ok;
            });
        }
        ~GoAhead() { SetMessageBoxResponderForTesting({}); }
        GoAhead(const GoAhead&) = delete;
        GoAhead& operator=(const GoAhead&) = delete;

        std::vector<MessageBoxRequest> boxes;
    };

    // What a step changes: every file of Data, byte for byte, the order of TaskList, and what
    // the month shows, each item with its tick. A month's ticks are taken by their records of
    // tasks listed in their cells (January 2008 is shown throughout): a record of a task not on
    // that day (deleted, or moved by Modify) has no effect and drops out of the file at the
    // month's next change, and a file without a record is no file.
    struct Snapshot {
        std::map<std::string, std::vector<unsigned char>> files;
        std::map<std::string, std::vector<CheckMarkRecord>> ticks;
        std::vector<std::int32_t> order;
        std::vector<QString> month;
        bool operator==(const Snapshot&) const = default;
    };

    constexpr std::int64_t NewTaskSecond = 1200000000; // 10 January 2008, the new task's id

    // The steps' table reaches what a user does through the fixture's public part.
    class UndoRedoTest : public DayWindowTest {
    protected:
        void TearDown() override
        {
            TNewTaskForm::SetClockForTesting({});
            DayWindowTest::TearDown();
        }

    public:
        using DayWindowTest::CellOf;
        using DayWindowTest::ChooseFromMenu;
        using DayWindowTest::DataFile;
        using DayWindowTest::OnDay;
        using DayWindowTest::OpenCellMenu;

        // Tasks A, B and C every day of January 2008, each with a memo; C skips the 16th.
        void Open()
        {
            TaskRecord skipping = EveryDayTask("Task C", IdC);
            ASSERT_EQ(SkipDay(skipping, EncodeDate(2008, 1, 16)), SkipChange::Done);
            WriteTaskFile({ EveryDayTask("Task A", IdA), EveryDayTask("Task B", IdB), skipping });
            WriteMemo(IdA, "{\\rtf1 memo of A}");
            WriteMemo(IdB, "{\\rtf1 memo of B}");
            WriteMemo(IdC, "{\\rtf1 memo of C}");
            TNewTaskForm::SetClockForTesting([] { return NewTaskSecond; });
            OpenForm();
            ShowMonthOf(2008, 1);
        }

        // Whether the tick record's task is listed in its cell of January 2008.
        bool Listed(CheckMarkRecord record) const
        {
            const CheckListBox* list = List(record.cell);
            for (int row = 0; row < list->Count(); ++row)
                if (list->TaskId(row) == record.taskId)
                    return true;
            return false;
        }
        Snapshot Snap() const
        {
            QCoreApplication::processEvents(); // a tick's write waits for the event loop
            Snapshot snapshot;
            for (const std::string& name : DataFiles()) {
                if (!name.ends_with(".cks")) {
                    snapshot.files[name] = ReadBytes(DataFile(name));
                    continue;
                }
                std::vector<CheckMarkRecord> records = ReadCheckMarks(DataFile(name));
                std::erase_if(records, [this](CheckMarkRecord r) { return !Listed(r); });
                if (!records.empty())
                    snapshot.ticks[name] = std::move(records);
            }
            snapshot.order = TaskListIds();
            for (const int cell : ShownCells())
                for (int row = 0; row < List(cell)->Count(); ++row)
                    snapshot.month.push_back(QStringLiteral("%1 %2 %3")
                                                 .arg(DayLabel(cell)->text(), Items(cell)[row])
                                                 .arg(List(cell)->IsChecked(row)));
            return snapshot;
        }
        // What differs, in words a failure can show.
        static void ExpectSame(const Snapshot& actual, const Snapshot& expected, const char* when)
        {
            SCOPED_TRACE(when);
            std::vector<std::string> names;
            std::vector<std::string> expectedNames;
            for (const auto& [name, bytes] : actual.files)
                names.push_back(name);
            for (const auto& [name, bytes] : expected.files)
                expectedNames.push_back(name);
            EXPECT_EQ(names, expectedNames) << "the files of Data";
            for (const auto& [name, bytes] : expected.files)
                if (actual.files.contains(name)) {
                    EXPECT_EQ(actual.files.at(name), bytes) << name;
                }
            EXPECT_EQ(actual.ticks, expected.ticks) << "the months' ticks";
            EXPECT_EQ(actual.order, expected.order) << "TaskList";
            EXPECT_EQ(actual.month, expected.month) << "the month's items and ticks";
        }

        GoAhead answers;
        QAction* Undo() const { return Find<QAction>("Undo1"); }
        QAction* Redo() const { return Find<QAction>("Redo1"); }

        // The row of the task `id` in the list of `day`'s cell.
        int RowOn(int day, std::int32_t id) const
        {
            const CheckListBox* list = List(CellOf(day));
            for (int row = 0; row < list->Count(); ++row)
                if (list->TaskId(row) == id)
                    return row;
            ADD_FAILURE() << "the task " << id << " is not on day " << day;
            return 0;
        }
        void TickOn(int day, std::int32_t id) { ClickTickBox(CellOf(day), RowOn(day, id)); }
        // Selects the task `id` on `day` and chooses `command` from the cell's menu.
        void OnTask(int day, std::int32_t id, const char* command)
        {
            ClickItem(CellOf(day), RowOn(day, id));
            OpenCellMenu(day);
            ChooseFromMenu(command);
        }
        // Opens the day window on `day` with the task `id` selected.
        void InDayWindow(int day, std::int32_t id, std::function<void(TDayForm&)> work)
        {
            OnSelectedTask(day, RowOn(day, id), std::move(work));
        }
        static int DayRowOf(TDayForm& form, std::int32_t id)
        {
            for (int row = 0; row < DayList(form)->Count(); ++row)
                if (DayList(form)->TaskId(row) == id)
                    return row;
            ADD_FAILURE() << "the task " << id << " is not in the day window";
            return 0;
        }
        // Fills in the New task dialog and saves.
        static void MakeDentist(TNewTaskForm& dialog)
        {
            FindControl<QLineEdit>(&dialog, QStringLiteral("TaskName"))->setText("Dentist");
            QTest::keyClicks(
                FindControl<QTextEdit>(&dialog, QStringLiteral("Memo1")), "bring the card");
            QTest::mouseClick(
                FindControl<QPushButton>(&dialog, QStringLiteral("SaveBT")), Qt::LeftButton);
        }
        void ModifyA(std::function<void(TModifyForm&)> change)
        {
            const ModalDriver<TModifyForm> driver([&](TModifyForm& dialog) {
                change(dialog);
                QTest::mouseClick(
                    FindControl<QPushButton>(&dialog, QStringLiteral("SaveBT")), Qt::LeftButton);
            });
            OnTask(15, IdA, "ModifySelected1");
        }
    };

    struct StepCase {
        const char* title;
        std::function<void(UndoRedoTest&)> before; // what the step finds done already
        std::function<void(UndoRedoTest&)> step;
        const char* name; // as Edit > Undo names it
        bool undoWrites; // its undo writes a file (which a failing disk can refuse)
    };

    void PrintTo(const StepCase& c, std::ostream* out)
    {
        *out << c.title;
    }

    void Nothing(UndoRedoTest&) { }

    void TickAOn15(UndoRedoTest& test)
    {
        test.TickOn(15, IdA);
    }

    void TickBOn15(UndoRedoTest& test)
    {
        test.TickOn(15, IdB);
    }

    void NewDentistOn20(UndoRedoTest& test)
    {
        test.OpenCellMenu(20);
        const ModalDriver<TNewTaskForm> driver(&UndoRedoTest::MakeDentist);
        test.ChooseFromMenu("NewTask1");
    }

    // A leaves the days before the 20th, the 15th's tick with them.
    void StartAOn20(UndoRedoTest& test)
    {
        test.ModifyA([](TModifyForm& dialog) {
            FindControl<QDateEdit>(&dialog, QStringLiteral("DateTimePicker1"))
                ->setDate(QDate(2008, 1, 20));
        });
    }

    void SaveMemoOn(UndoRedoTest& test, int day, std::int32_t id, const QString& typed)
    {
        test.InDayWindow(day, id, [&](TDayForm& form) {
            UndoRedoTest::EditAndType(form, typed);
            UndoRedoTest::Press(form, "SaveBT");
        });
    }

    // The task to the bottom of the day's list.
    void MoveToTheBottom(UndoRedoTest& test, int day, std::int32_t id)
    {
        test.InDayWindow(day, id, [](TDayForm& form) {
            UndoRedoTest::ChoosePriority(form, UndoRedoTest::DayList(form)->Count());
        });
    }

    const std::vector<StepCase>& Steps()
    {
        static const std::vector<StepCase> steps {
            { "NewTaskFromTheCellMenu", Nothing, NewDentistOn20, "New Task 'Dentist'", true },
            { "NewTaskFromTheDayWindow", Nothing,
                [](UndoRedoTest& test) {
                    test.OnDay(20, [](TDayForm& form) {
                        const ModalDriver<TNewTaskForm> driver(&UndoRedoTest::MakeDentist);
                        FindControl<QAction>(&form, QStringLiteral("NewTask2"))->trigger();
                    });
                },
                "New Task 'Dentist'", true },
            { "ModifyNameAndDates", Nothing,
                [](UndoRedoTest& test) {
                    test.ModifyA([](TModifyForm& dialog) {
                        FindControl<QLineEdit>(&dialog, QStringLiteral("TaskName"))
                            ->setText("Task Z");
                        FindControl<QDateEdit>(&dialog, QStringLiteral("DateTimePicker1"))
                            ->setDate(QDate(2008, 1, 3));
                    });
                },
                "Modify 'Task A'", true },
            // The 15th's tick of A goes with the days the task leaves.
            { "ModifyDroppingATick", TickAOn15, StartAOn20, "Modify 'Task A'", true },
            { "ModifyRestoringASkippedDay", Nothing,
                [](UndoRedoTest& test) {
                    const ModalDriver<TModifyForm> driver([](TModifyForm& dialog) {
                        auto* list
                            = FindControl<QListWidget>(&dialog, QStringLiteral("SkippedDaysLB"));
                        list->setCurrentRow(0);
                        QTest::mouseClick(
                            FindControl<QPushButton>(&dialog, QStringLiteral("RestoreBT")),
                            Qt::LeftButton);
                        QTest::mouseClick(
                            FindControl<QPushButton>(&dialog, QStringLiteral("SaveBT")),
                            Qt::LeftButton);
                    });
                    test.OnTask(15, IdC, "ModifySelected1");
                },
                "Modify 'Task C'", true },
            { "SkipThisDayWithItsTick", TickAOn15,
                [](UndoRedoTest& test) { test.OnTask(15, IdA, "SkipThisDay1"); },
                "Skip This Day 'Task A'", true },
            { "DeleteSelected", Nothing,
                [](UndoRedoTest& test) { test.OnTask(15, IdB, "DeleteSelected1"); },
                "Delete 'Task B'", true },
            // Taking back a tick deletes the month's only tick file: no write to refuse.
            { "TickInTheMonth", Nothing, TickBOn15, "Tick 'Task B'", false },
            { "UntickInTheMonth", TickBOn15, TickBOn15, "Untick 'Task B'", true },
            { "TickInTheDayWindow", TickAOn15,
                [](UndoRedoTest& test) {
                    test.InDayWindow(15, IdA, [](TDayForm& form) {
                        UndoRedoTest::TickDayItem(form, UndoRedoTest::DayRowOf(form, IdC));
                    });
                },
                "Tick 'Task C'", true },
            { "PriorityMoveInTheDayWindow", Nothing,
                [](UndoRedoTest& test) { MoveToTheBottom(test, 15, IdA); }, "Move 'Task A'", true },
            { "MemoSaveInTheDayWindow", Nothing,
                [](UndoRedoTest& test) { SaveMemoOn(test, 15, IdB, QStringLiteral(" and more")); },
                "Memo of 'Task B'", true },
        };
        return steps;
    }

    class UndoStepTest : public UndoRedoTest, public ::testing::WithParamInterface<StepCase> {
    protected:
        // Opens the calendar, does what the step finds done, then the step: the states before
        // and after it.
        std::pair<Snapshot, Snapshot> TakeStep()
        {
            Open();
            GetParam().before(*this);
            Snapshot before = Snap();
            GetParam().step(*this);
            return { std::move(before), Snap() };
        }
    };

    TEST_P(UndoStepTest, ShouldTakeTheStepBackAndDoItAgainWithTheFilesAsTheyWere)
    {
        const StepCase& c = GetParam();
        const auto [before, after] = TakeStep();
        ASSERT_NE(after, before) << "the step changed nothing";
        EXPECT_EQ(Undo()->text(), QStringLiteral("&Undo ") + c.name);
        EXPECT_FALSE(Redo()->isEnabled());

        for (int round = 0; round < 2; ++round) {
            Undo()->trigger();
            ExpectSame(Snap(), before, "undone");
            EXPECT_EQ(Redo()->text(), QStringLiteral("&Redo ") + c.name);
            EXPECT_TRUE(Redo()->isEnabled());
            Redo()->trigger();
            ExpectSame(Snap(), after, "done again");
            EXPECT_EQ(Undo()->text(), QStringLiteral("&Undo ") + c.name);
            EXPECT_FALSE(Redo()->isEnabled());
        }
    }

    // The disk refuses the undo's write: told, and the files, the month and the history stay
    // as they were, so that the next try, with the disk writable again, takes the step back.
    using FailedUndoTest = UndoStepTest;

    TEST_P(FailedUndoTest, ShouldTellAFailedUndoAndLeaveEverythingAsItWas)
    {
        const StepCase& c = GetParam();
        const auto [before, after] = TakeStep();
        const std::size_t told = answers.boxes.size();

        SetWriteFailureAfterForTesting(0);
        Undo()->trigger();
        SetWriteFailureAfterForTesting(std::nullopt);
        ASSERT_GT(answers.boxes.size(), told) << "the failure is told";
        EXPECT_EQ(answers.boxes[told].icon, MessageIcon::Stop);
        EXPECT_TRUE(answers.boxes[told].text.contains(QStringLiteral("No space left")))
            << answers.boxes[told].text.toStdString();
        ExpectSame(Snap(), after, "after the failed undo");
        EXPECT_EQ(Undo()->text(), QStringLiteral("&Undo ") + c.name);
        EXPECT_FALSE(Redo()->isEnabled());

        Undo()->trigger();
        ExpectSame(Snap(), before, "undone at the second try");
    }

    std::vector<StepCase> WritingSteps()
    {
        std::vector<StepCase> writing;
        std::copy_if(Steps().begin(), Steps().end(), std::back_inserter(writing),
            [](const StepCase& c) { return c.undoWrites; });
        return writing;
    }

    std::string Title(const ::testing::TestParamInfo<StepCase>& info)
    {
        return info.param.title;
    }

    INSTANTIATE_TEST_SUITE_P(Steps, UndoStepTest, ::testing::ValuesIn(Steps()), Title);
    INSTANTIATE_TEST_SUITE_P(Steps, FailedUndoTest, ::testing::ValuesIn(WritingSteps()), Title);

    // Every kind of step in a row, taken back one by one to the start and done again to the
    // end: each undo finds the state its step left, though the steps after it rewrote the
    // same files (the tick that Modify took away comes back after a later tick rewrote the
    // month's file without it).
    TEST_F(UndoRedoTest, ShouldWalkManyStepsBackToTheStartAndForwardToTheEnd)
    {
        Open();
        const auto dentist = static_cast<std::int32_t>(NewTaskSecond);
        const std::vector<std::pair<QString, std::function<void()>>> steps {
            { "Tick 'Task A'", [&] { TickOn(15, IdA); } },
            { "Modify 'Task A'", [&] { StartAOn20(*this); } },
            { "Tick 'Task B'", [&] { TickOn(15, IdB); } },
            { "New Task 'Dentist'", [&] { NewDentistOn20(*this); } },
            { "Tick 'Task C'", [&] { TickOn(15, IdC); } },
            { "Skip This Day 'Task C'", [&] { OnTask(15, IdC, "SkipThisDay1"); } },
            { "Delete 'Task B'", [&] { OnTask(15, IdB, "DeleteSelected1"); } },
            { "Memo of 'Task A'", [&] { SaveMemoOn(*this, 20, IdA, QStringLiteral(" more")); } },
            { "Move 'Task A'", [&] { MoveToTheBottom(*this, 20, IdA); } },
            { "Tick 'Dentist'", [&] { TickOn(20, dentist); } },
        };
        std::vector<Snapshot> states { Snap() };
        for (const auto& [name, step] : steps) {
            step();
            states.push_back(Snap());
            EXPECT_EQ(Undo()->text(), "&Undo " + name);
        }

        for (std::size_t i = steps.size(); i-- > 0;) {
            EXPECT_EQ(Undo()->text(), "&Undo " + steps[i].first);
            Undo()->trigger();
            ExpectSame(Snap(), states[i], steps[i].first.toUtf8().constData());
        }
        EXPECT_FALSE(Undo()->isEnabled());
        for (std::size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(Redo()->text(), "&Redo " + steps[i].first);
            Redo()->trigger();
            ExpectSame(Snap(), states[i + 1], steps[i].first.toUtf8().constData());
        }
        EXPECT_FALSE(Redo()->isEnabled());
    }

    // Skip This Day done again drops the day's tick from the month's file, as the skip did: a
    // file never marks a task on a day it skips.
    TEST_F(UndoRedoTest, ShouldRedoASkippedDayWithoutItsTickInTheFile)
    {
        Open();
        TickOn(15, IdA);
        OnTask(15, IdA, "SkipThisDay1");
        const CheckMarkRecord tick { CellOf(15), IdA };
        Undo()->trigger();
        ASSERT_EQ(ReadCheckMarks(DataFile("Default-CK01012008.cks")),
            (std::vector<CheckMarkRecord> { tick }));
        Redo()->trigger();
        EXPECT_FALSE(std::filesystem::exists(DataFile("Default-CK01012008.cks")));
    }

    // A redo the disk refuses is told and leaves the step undone, ready to be done again.
    TEST_F(UndoRedoTest, ShouldTellAFailedRedoAndKeepTheStepToRedo)
    {
        Open();
        const Snapshot before = Snap();
        TickBOn15(*this);
        const Snapshot after = Snap();
        Undo()->trigger();

        SetWriteFailureAfterForTesting(0);
        Redo()->trigger();
        SetWriteFailureAfterForTesting(std::nullopt);
        ASSERT_EQ(answers.boxes.size(), 1U);
        EXPECT_TRUE(answers.boxes[0].text.startsWith(QStringLiteral("Ticks could not be saved")));
        ExpectSame(Snap(), before, "after the failed redo");
        EXPECT_EQ(Redo()->text(), "&Redo Tick 'Task B'");
        EXPECT_FALSE(Undo()->isEnabled());

        Redo()->trigger();
        ExpectSame(Snap(), after, "done again at the second try");
    }

    // In the day window Ctrl+Z and Ctrl+Shift+Z take back and do again what was done there,
    // its list and memo following; what was done before it opened waits for the main window,
    // whose menu names it again once the day window has closed.
    TEST_F(UndoRedoTest, ShouldUndoAndRedoTheDayWindowsOwnStepsWithItsKeys)
    {
        Open();
        OnTask(15, IdC, "DeleteSelected1");
        const auto memoOfA = ReadBytes(DataFile("Default-301"));
        InDayWindow(15, IdA, [&](TDayForm& form) {
            auto* undo = FindControl<QAction>(&form, QStringLiteral("Undo1"));
            auto* redo = FindControl<QAction>(&form, QStringLiteral("Redo1"));
            EXPECT_FALSE(undo->isEnabled()) << "the deletion is not the window's";
            TickDayItem(form, 1);
            EditAndType(form, QStringLiteral(" typed"));
            EXPECT_FALSE(undo->isEnabled()) << "not while the memo has edits not saved";
            Press(form, "SaveBT");
            const auto savedMemo = ReadBytes(DataFile("Default-301"));
            SelectDayItem(form, 0);
            ChoosePriority(form, 2);
            // The list's pop-up gone, the window takes the keys again.
            form.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
            EXPECT_EQ(DayItems(form), (QStringList { "Task B", "Task A" }));
            EXPECT_EQ(undo->text(), "&Undo Move 'Task A'");

            const auto press = [&](Qt::KeyboardModifiers modifiers) {
                QTest::keyClick(DayList(form), Qt::Key_Z, modifiers);
            };
            press(Qt::ControlModifier);
            EXPECT_EQ(DayItems(form), (QStringList { "Task A", "Task B" }));
            EXPECT_EQ(MemoOf(form)->toPlainText(), "memo of A typed");
            press(Qt::ControlModifier);
            EXPECT_EQ(ReadBytes(DataFile("Default-301")), memoOfA);
            EXPECT_EQ(MemoOf(form)->toPlainText(), "memo of A") << "the memo read again";
            press(Qt::ControlModifier);
            EXPECT_FALSE(DayList(form)->IsChecked(1));
            EXPECT_FALSE(undo->isEnabled());
            press(Qt::ControlModifier); // nothing more of the window's
            EXPECT_EQ(DayItems(form), (QStringList { "Task A", "Task B" }));

            press(Qt::ControlModifier | Qt::ShiftModifier);
            EXPECT_TRUE(DayList(form)->IsChecked(1));
            press(Qt::ControlModifier | Qt::ShiftModifier);
            EXPECT_EQ(ReadBytes(DataFile("Default-301")), savedMemo);
            EXPECT_EQ(redo->text(), "&Redo Move 'Task A'");
        });
        EXPECT_TRUE(List(CellOf(15))->IsChecked(1)) << "the window's tick in the month";
        EXPECT_EQ(Undo()->text(), "&Undo Memo of 'Task A'");
        EXPECT_EQ(Redo()->text(), "&Redo Move 'Task A'");
        Undo()->trigger();
        Undo()->trigger();
        EXPECT_EQ(Undo()->text(), "&Undo Delete 'Task C'");
        Undo()->trigger();
        EXPECT_EQ(Items(CellOf(15)).size(), 3) << "the task deleted before the window, back";
    }

} // namespace
} // namespace tallowin::testing
