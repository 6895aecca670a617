// Edit > Find...: the Find Tasks window lists the tasks whose name or memo holds every word
// typed, memos read in the background while the user types; a found task is shown in its cell
// of the month, modified or deleted from the window, and the list follows changes made in the
// grid.
#include "core/store/Calenderclasses.h"
#include "core/workspace/Workspace.h"
#include "support/TempFolder.h"
#include "ui/month/MonthGrid.h"
#include "ui/support/BoxRecorder.h"
#include "ui/support/CellCommandFixture.h"
#include "ui/support/ModalDriver.h"
#include "ui/tasks/ModifyUnit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

namespace tallowin::testing {
namespace {

    using K = OccurrenceKind;
    DayNumber D(int y, int m, int d)
    {
        return EncodeDate(y, m, d);
    }

    constexpr std::int32_t DentistId = 301, CafeId = 302, RentId = 303, BrokenId = 304,
                           SyncId = 305;
    // 15 January 2008 is a Tuesday.
    const TaskRecord Dentist
        = MakeTask(DentistId, "Dentist appointment", D(2008, 1, 15), 0, K::Once);
    const TaskRecord Cafe
        = MakeTask(CafeId, "Caf\xE9 with Ana", D(2008, 1, 1), D(2008, 6, 30), K::Weekly);
    const TaskRecord Rent
        = MakeTask(RentId, "Pay rent", D(2008, 1, 3), D(2008, 12, 31), K::Monthly);
    // Ends before it starts: on no day.
    const TaskRecord Broken
        = MakeTask(BrokenId, "Broken dentist", D(2008, 5, 1), D(2008, 4, 1), K::Weekly);
    const TaskRecord Sync
        = MakeTask(SyncId, "Team sync", D(2008, 1, 7), D(2008, 3, 31), K::Daily, 0x12);

    class FindWindowTest : public CellCommandTest {
    protected:
        void OpenCalendar(const std::vector<TaskRecord>& tasks)
        {
            WriteTaskFile(tasks);
            OpenForm();
            ShowMonthOf(2008, 1);
        }
        void WriteMemo(std::int32_t id, const std::string& rtf) const
        {
            WriteBytes(DataFile("Default-" + std::to_string(id)),
                std::vector<unsigned char>(rtf.begin(), rtf.end()));
        }
        // Ctrl+F in the main window, as a user opens Find.
        QWidget* OpenFind()
        {
            QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
            auto* window = Find<QWidget>(QStringLiteral("FindForm"));
            EXPECT_TRUE(window->isVisible());
            // The offscreen platform activates no window but the first: the window manager's
            // part, done by hand.
            QApplication::setActiveWindow(window);
            return window;
        }
        QLineEdit* Box() const { return Find<QLineEdit>(QStringLiteral("SearchEdit")); }
        QTreeView* Results() const { return Find<QTreeView>(QStringLiteral("ResultList")); }
        QString Progress() const { return Find<QLabel>(QStringLiteral("ProgressLabel"))->text(); }
        // Types over the box's text key by key.
        void Type(const QString& text)
        {
            Box()->selectAll();
            QTest::keyClick(Box(), Qt::Key_Backspace);
            QTest::keyClicks(Box(), text);
        }
        // Lets the memo search finish, the event loop running.
        void WaitForMemos()
        {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !Progress().startsWith("Searching"); }, 10000))
                << Progress().toStdString();
        }
        QString Cell(int row, int column) const
        {
            return Results()->model()->index(row, column).data().toString();
        }
        QStringList Names() const
        {
            QStringList names;
            for (int row = 0; row < Results()->model()->rowCount(); ++row)
                names << Cell(row, 0);
            return names;
        }
        void SelectRow(const QString& name)
        {
            const int row = static_cast<int>(Names().indexOf(name));
            ASSERT_GE(row, 0) << name.toStdString();
            Results()->setFocus();
            Results()->setCurrentIndex(Results()->model()->index(row, 0));
        }
        // The task selected in the grid: the selected cell's day and the item's task.
        std::pair<std::optional<DayNumber>, std::optional<std::int32_t>> GridSelection() const
        {
            return { SelectedDate(), SelectedTaskId(SelectedCell) };
        }
    };

    TEST_F(FindWindowTest, ShouldOpenANonModalWindowWithCtrlF)
    {
        OpenCalendar({ Dentist });
        // The menu's place and caption: see LayoutTest.
        EXPECT_EQ(
            Find<QAction>(QStringLiteral("Find1"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
        QWidget* window = OpenFind();
        EXPECT_EQ(window->windowTitle(), "Find Tasks");
        EXPECT_FALSE(window->isModal());
        EXPECT_TRUE(Box()->hasFocus());
    }

    TEST_F(FindWindowTest, ShouldListEveryTaskWhoseNameOrMemoHoldsEveryWordTyped)
    {
        OpenCalendar({ Dentist, Cafe, Rent, Broken, Sync });
        WriteMemo(RentId, "{\\rtf1\\ansi Landlord Mr \\u332?tsuka, the CAF\\'c9 account\\par}");
        WriteMemo(SyncId, "{\\rtf1 Agenda: {\\b dentist} schedule\\par}");
        WriteMemo(DentistId, "{\\rtf1 Unreadable"); // truncated RTF still reads
        WriteBytes(DataFile("Default-" + std::to_string(CafeId)), { 'x', 0, 'y' }); // no text
        OpenFind();
        const struct {
            const char* typed;
            QStringList names;
        } cases[] = {
            { "",
                { "Dentist appointment", "Café with Ana", "Pay rent", "Broken dentist",
                    "Team sync" } }, // the task on no day too
            { "DENTIST", { "Dentist appointment", "Broken dentist", "Team sync" } },
            { "cafe", { "Café with Ana", "Pay rent" } }, // accents in a name and in a memo
            { "otsuka", { "Pay rent" } }, // a memo-only match
            { "dentist appointment", { "Dentist appointment" } },
            { "sync schedule", { "Team sync" } }, // one word in the name, one in the memo
            { "unreadable", { "Dentist appointment" } },
            { "zebra", {} },
        };
        for (const auto& c : cases) {
            Type(QString::fromUtf8(c.typed));
            WaitForMemos();
            EXPECT_EQ(Names(), c.names) << c.typed;
        }
        Type("");
        EXPECT_EQ(Progress(), "5 tasks");
        // Each row: the name, the rule in words, the dates, the occurrence shown.
        EXPECT_EQ((QStringList { Cell(0, 1), Cell(0, 2), Cell(0, 3) }),
            (QStringList { "once", "1/15/08", "last 1/15/08" }));
        EXPECT_EQ((QStringList { Cell(1, 1), Cell(1, 2), Cell(1, 3) }),
            (QStringList { "every Tuesday", "1/1/08 to 6/30/08", "last 6/24/08" }));
        EXPECT_EQ(Cell(2, 1), "monthly on the 3rd");
        EXPECT_EQ(Cell(3, 3), "on no day");
        EXPECT_EQ(Cell(4, 1), "every Monday and Thursday");
    }

    TEST_F(FindWindowTest, ShouldReadMemosInTheBackgroundAndAddTheirMatchesAsTheyCome)
    {
        std::vector<TaskRecord> tasks;
        for (int i = 0; i < 400; ++i)
            tasks.push_back(MakeTask(1000 + i, "Task number " + std::to_string(i), D(2008, 1, 2),
                D(2008, 1, 2), K::Once));
        tasks.push_back(MakeTask(2000, "Zanzibar trip", D(2008, 1, 2), D(2008, 1, 2), K::Once));
        OpenCalendar(tasks);
        for (int i = 0; i < 400; ++i)
            WriteMemo(1000 + i,
                "{\\rtf1 " + std::string(2000, 'w') + (i == 250 ? " zanzibar ferry" : "") + "}");
        OpenFind();

        // Typing returns at once: names are matched, memos are still being read.
        QTest::keyClicks(Box(), "zanz");
        EXPECT_EQ(Names(), QStringList { "Zanzibar trip" });
        EXPECT_TRUE(Progress().startsWith("Searching memos…")) << Progress().toStdString();
        // The event loop runs; more typing starts the search again, and the memo's match joins
        // the list in list order.
        QTest::qWait(1);
        QTest::keyClicks(Box(), "ibar");
        WaitForMemos();
        EXPECT_EQ(Names(), (QStringList { "Task number 250", "Zanzibar trip" }));
        EXPECT_EQ(Progress(), "2 tasks");
        // A second query finds the same from the memos kept, and a memo changed on disk is
        // read again.
        WriteMemo(1000 + 7, "{\\rtf1 Zanzibar visa}");
        Type("zanzibar");
        WaitForMemos();
        EXPECT_EQ(Names(), (QStringList { "Task number 7", "Task number 250", "Zanzibar trip" }));
    }

    TEST_F(FindWindowTest, ShouldShowTheFoundOccurrenceInItsCellWithTheTaskSelected)
    {
        // The next occurrence from today of a weekly task that began three weeks ago is today.
        const TaskRecord weekly = MakeTask(401, "Weekly review", Today() - 21, NoEndDay, K::Weekly);
        OpenCalendar({ Dentist, weekly, Cafe });
        OpenFind();

        Type("dentist");
        QTest::keyClick(Box(), Qt::Key_Return); // the first row, from the box
        EXPECT_EQ(DisplayedMonth, MakeDateTime(D(2008, 1, 1), 1.0));
        EXPECT_EQ(
            GridSelection(), std::pair(std::optional(D(2008, 1, 15)), std::optional(DentistId)));
        // Back in Find, the keys act on the row, not on the box's text.
        EXPECT_EQ(Find<QWidget>(QStringLiteral("FindForm"))->focusWidget(), Results());

        Type("review");
        // The first click selects the row, the second shows it.
        const QPoint row = Results()->visualRect(Results()->model()->index(0, 0)).center();
        QTest::mouseClick(Results()->viewport(), Qt::LeftButton, {}, row);
        QTest::mouseDClick(Results()->viewport(), Qt::LeftButton, {}, row);
        EXPECT_EQ(GridSelection(), std::pair(std::optional(Today()), std::optional(401)));
        EXPECT_EQ(form->focusWidget(), DayCell[static_cast<std::size_t>(SelectedCell)].list);
    }

    TEST_F(FindWindowTest, ShouldSayATaskOnNoDayIsInNoMonthAndOfferModify)
    {
        OpenCalendar({ Dentist, Broken });
        OpenFind();
        Type("broken");
        SelectRow("Broken dentist");
        const DateTime shown = DisplayedMonth;

        BoxRecorder boxes({ MessageResult::No });
        QTest::keyClick(Results(), Qt::Key_Return);
        ASSERT_EQ(boxes.boxes.size(), 1U);
        EXPECT_TRUE(boxes.boxes[0].text.startsWith("\"Broken dentist\" occurs on no day"));
        EXPECT_TRUE(boxes.boxes[0].text.endsWith("Modify it?"));
        EXPECT_EQ(DisplayedMonth, shown);

        // Yes to it, and Yes to changing every occurrence: the Modify dialog opens on the task.
        BoxRecorder again({ MessageResult::Yes, MessageResult::Yes });
        QString inDialog;
        const ModalDriver<TModifyForm> driver([&](TModifyForm& dialog) {
            inDialog = FindControl<QLineEdit>(&dialog, QStringLiteral("TaskName"))->text();
        });
        QTest::keyClick(Results(), Qt::Key_Return);
        EXPECT_EQ(inDialog, "Broken dentist");
    }

    TEST_F(FindWindowTest, ShouldModifyAndDeleteTheSelectedRowWithTheExistingCommands)
    {
        OpenCalendar({ Dentist, Cafe, Rent });
        WriteMemo(CafeId, "{\\rtf1 oat milk}");
        QWidget* window = OpenFind();
        SelectRow("Dentist appointment");
        const ModalDriver<TModifyForm> driver([&](TModifyForm& dialog) {
            FindControl<QLineEdit>(&dialog, QStringLiteral("TaskName"))
                ->setText("Dentist, second visit");
            QTest::mouseClick(
                FindControl<QPushButton>(&dialog, QStringLiteral("SaveBT")), Qt::LeftButton);
        });
        QTest::keyClick(Results(), Qt::Key_F2);
        EXPECT_EQ(Names(), (QStringList { "Dentist, second visit", "Café with Ana", "Pay rent" }));
        EXPECT_EQ(ReadTaskFile(DataFile("Default-tasks.tsk"))[0].Name(), "Dentist, second visit");

        QApplication::setActiveWindow(window); // the dialog gone, as the window manager does
        Type("oat");
        WaitForMemos();
        ASSERT_EQ(Names(), QStringList { "Café with Ana" });
        BoxRecorder boxes({ MessageResult::Yes });
        QTest::keyClick(Results(), Qt::Key_Delete);
        ASSERT_EQ(boxes.boxes.size(), 1U);
        EXPECT_EQ(boxes.boxes[0].caption, "Delete");
        WaitForMemos();
        EXPECT_EQ(Names(), QStringList {});
        EXPECT_EQ(Progress(), "No task found");
        EXPECT_EQ(ReadTaskFile(DataFile("Default-tasks.tsk")).size(), 2U);
        EXPECT_FALSE(std::filesystem::exists(DataFile("Default-" + std::to_string(CafeId))));
        EXPECT_TRUE(DaysListing("Caf").empty());
    }

    // Ctrl+Z in the Find window takes back a deletion made there, its memo with it, and the list
    // shows the task again; Ctrl+Shift+Z deletes it again.
    TEST_F(FindWindowTest, ShouldUndoAndRedoADeletionWithTheWindowsKeys)
    {
        OpenCalendar({ Dentist, Cafe, Rent });
        WriteMemo(CafeId, "{\\rtf1 oat milk}");
        const auto memo = ReadBytes(DataFile("Default-" + std::to_string(CafeId)));
        QWidget* window = OpenFind();
        Type("oat");
        WaitForMemos();
        SelectRow("Café with Ana");
        BoxRecorder boxes({ MessageResult::Yes });
        QTest::keyClick(Results(), Qt::Key_Delete);
        ASSERT_EQ(boxes.boxes.size(), 1U);
        QApplication::setActiveWindow(window);

        QTest::keyClick(Results(), Qt::Key_Z, Qt::ControlModifier);
        WaitForMemos();
        EXPECT_EQ(Names(), QStringList { "Café with Ana" });
        EXPECT_EQ(ReadBytes(DataFile("Default-" + std::to_string(CafeId))), memo);
        EXPECT_EQ(ReadTaskFile(DataFile("Default-tasks.tsk")).size(), 3U);

        QTest::keyClick(Results(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        WaitForMemos();
        EXPECT_EQ(Names(), QStringList {});
        EXPECT_FALSE(std::filesystem::exists(DataFile("Default-" + std::to_string(CafeId))));
        EXPECT_EQ(boxes.boxes.size(), 1U) << "no question for an undo or a redo";
    }

    TEST_F(FindWindowTest, ShouldFollowATaskDeletedInTheGrid)
    {
        OpenCalendar({ Dentist, Cafe });
        OpenFind();
        EXPECT_EQ(Names(), (QStringList { "Dentist appointment", "Café with Ana" }));
        QApplication::setActiveWindow(form.get());
        BoxRecorder boxes({ MessageResult::Yes });
        ClickItem(CellOf(15), 0); // Dentist, first in list order
        OpenCellMenu(15);
        ChooseFromMenu("DeleteSelected1");
        EXPECT_EQ(Names(), QStringList { "Café with Ana" });
    }

    TEST_F(FindWindowTest, ShouldFollowACalendarSwitchAndChangesWhileClosed)
    {
        WriteTaskFile({ Sync, Rent }, "Work");
        WriteMemo(SyncId, "{\\rtf1 Default's memo: harbour}");
        WriteBytes(DataFile("Work-" + std::to_string(RentId)),
            { '{', '\\', 'r', 't', 'f', '1', ' ', 'h', 'a', 'r', 'b', 'o', 'u', 'r', '}' });
        OpenCalendar({ Dentist, Cafe, Sync });
        OpenFind();
        Type("harbour");
        WaitForMemos();
        EXPECT_EQ(Names(), QStringList { "Team sync" });

        // Another calendar: its tasks, and its own memos.
        CurrentCalendar = "Work";
        form->SwitchCalendar();
        WaitForMemos();
        EXPECT_EQ(Names(), QStringList { "Pay rent" });

        // Closed, the window follows nothing; opened again, it shows the list as it is then.
        QTest::keyClick(Results(), Qt::Key_Escape);
        EXPECT_FALSE(Find<QWidget>(QStringLiteral("FindForm"))->isVisible());
        RemoveTask(FindTask(RentId));
        form->RedrawKeepingTicks();
        QApplication::setActiveWindow(form.get());
        OpenFind();
        WaitForMemos();
        EXPECT_EQ(Names(), QStringList {});
        Type("");
        EXPECT_EQ(Names(), QStringList { "Team sync" });
    }

} // namespace
} // namespace tallowin::testing
