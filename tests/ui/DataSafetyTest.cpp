// What keeps the user's data safe in the window: one copy per workspace, ticks on disk as
// soon as they change, tick and task files that cannot be read left alone, months whose ticks
// cannot be written left without a trap, the closing question, and the keyboard-opened menu.
#include "core/io/WholeFile.h"
#include "core/month/CheckMarks.h"
#include "core/store/Calenderclasses.h"
#include "support/TempFolder.h"
#include "ui/month/MonthGrid.h"
#include "ui/support/BoxRecorder.h"
#include "ui/support/MainFormFixture.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QSysInfo>
#include <QTest>
#include <cerrno>
#include <chrono>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace tallowin::testing {
namespace {

    constexpr std::int32_t WalkId = 1187000001;
    // Cells count from 0 on a Sunday, so the 1st sits in cell 3 and the 3rd in cell 5.
    constexpr int Cell3rdAugust2007 = 3 + 2; // 1 August 2007 is a Wednesday
    // The digits are month, day and year of the month's first day.
    const char* const August2007 = "Default-CK08012007.cks";

    class DataSafetyTest : public MainFormTest {
    protected:
        // The simulated failures are set through free functions and outlive the form, so they are
        // cleared here even when a test stopped at a failed ASSERT; otherwise they would reach
        // into the next test.
        void TearDown() override
        {
            SetWriteFailureAfterForTesting(std::nullopt);
            SetReadFailureForTesting({}, 0);
            MainFormTest::TearDown();
        }

        // Loads what is on disk at this moment, so a test writes its files, and sets up its
        // BoxRecorder when it expects a box at start, before calling this.
        void OpenAugust2007()
        {
            OpenForm();
            ShowMonthOf(2007, 8);
        }

        // Decodes the file itself, so the result does not depend on what the form holds in memory.
        std::vector<CheckMarkRecord> RecordsIn(const char* name) const
        {
            return DecodeCheckMarks(ReadBytes(DataFile(name)));
        }

        // Waits, within a generous bound, for the event loop to have written what a tick asks.
        static bool Eventually(const std::function<bool()>& condition)
        {
            // The bound is 10'000 milliseconds, but the wait ends as soon as the condition holds,
            // so only a failing test takes that long.
            return QTest::qWaitFor(condition, 10'000);
        }

        // Looks at row 0 only, which is the task itself in tests with a single task a day.
        bool Ticked(int cell) const { return List(cell)->IsChecked(0); }
        QString Month() const { return Find<QLabel>("MonthYearLabel")->text(); }
        void Next() { Click(Find<QPushButton>("MonthNextBT")); }
        void Previous() { Click(Find<QPushButton>("MonthPrevBT")); }

        // What the month file must decode to once the 3rd is ticked: one record of cell and task
        // id.
        const std::vector<CheckMarkRecord> tickOn3rd { { Cell3rdAugust2007, WalkId } };
    };

    // Both forms live in this one process and share its TaskList, so the test also shows that the
    // refused form neither empties nor saves the list the first one is using.
    TEST_F(DataSafetyTest, ShouldRefuseASecondCopyOnTheSameWorkspaceAndLeaveTheFirstOnesDataAlone)
    {
        WriteTaskFile({ EveryDayTask("Walk the dog", WalkId) });
        OpenAugust2007();
        ClickTickBox(Cell3rdAugust2007, 0);
        AppendTask(EveryDayTask("Feed the cat", 2)); // not saved until the first copy closes
        // Taken after the append, so it holds one task while memory holds two; a save by the
        // second form would show as a difference.
        const auto tasksBefore = ReadBytes(DataFile("Default-tasks.tsk"));

        {
            BoxRecorder boxes;
            TMainForm second;
            EXPECT_TRUE(second.WorkspaceRefused());
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("already open")));
            EXPECT_TRUE(boxes.boxes[0].text.contains(QString::fromStdString(Folder() / "Data")));
            // The refused form must close without a question, although the shared list has an
            // unsaved task.
            EXPECT_TRUE(second.close());
        }
        EXPECT_EQ(ReadBytes(DataFile("Default-tasks.tsk")), tasksBefore)
            << "the refused copy wrote nothing";

        ASSERT_TRUE(CloseForm());
        // Two records on disk mean that the unsaved task survived the second form's whole life and
        // was saved by the first.
        EXPECT_EQ(std::filesystem::file_size(DataFile("Default-tasks.tsk")), 2 * TaskRecordSize)
            << "the first copy's task is there";
        EXPECT_EQ(RecordsIn(August2007), tickOn3rd);
    }

    // What a crash, a power cut, an older copy or a hand can leave in the lock file's place.
    struct LockFileCase {
        const char* title;
        // Puts the case's object at the lock's path, before any form exists.
        std::function<void(const std::filesystem::path&)> make;
        const char* refusal; // what the box names, or nullptr when the workspace opens
    };

    // GoogleTest finds this by the argument's type and prints the title in place of the struct's
    // raw bytes.
    void PrintTo(const LockFileCase& c, std::ostream* out)
    {
        *out << c.title;
    }

    class LockFileTest : public DataSafetyTest,
                         public ::testing::WithParamInterface<LockFileCase> { };

    // Two outcomes share one body: without a refusal text the form must open silently, whatever
    // the file holds; with one, it must refuse, name the path and the kind of object, and leave
    // both the object and the task file as they were.
    TEST_P(LockFileTest, ShouldOpenOverAnyFileAndRefuseWhatIsNotAFileNamingIt)
    {
        WriteTaskFile({ EveryDayTask("Walk the dog", WalkId) });
        const auto tasksBefore = ReadBytes(DataFile("Default-tasks.tsk"));
        const std::filesystem::path lock = DataFile(".tallowin.lock");
        GetParam().make(lock);
        BoxRecorder boxes;
        // A plain open of a FIFO waits for its other end, so a form that opened the path without
        // looking would hang here and never reach the checks.
        form = std::make_unique<TMainForm>(); // returns: nothing in the lock's place blocks
        if (!GetParam().refusal) {
            EXPECT_FALSE(form->WorkspaceRefused());
            EXPECT_TRUE(boxes.boxes.empty());
            return;
        }
        EXPECT_TRUE(form->WorkspaceRefused());
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_TRUE(boxes.boxes[0].text.contains(QString::fromStdString(lock.string())))
            << boxes.boxes[0].text.toStdString();
        EXPECT_TRUE(boxes.boxes[0].text.contains(QLatin1String(GetParam().refusal)))
            << boxes.boxes[0].text.toStdString();
        EXPECT_TRUE(boxes.boxes[0].text.contains(QLatin1String("Remove it")));
        EXPECT_TRUE(form->close());
        // Destroyed before the files are compared, so that anything written on the way out is
        // caught as well.
        form.reset();
        EXPECT_EQ(ReadBytes(DataFile("Default-tasks.tsk")), tasksBefore);
        // symlink_status does not follow links. Plain exists() would look for the missing target
        // and report false even with the dangling link still in place.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(lock)))
            << "what is in the way is the user's to remove";
    }

    INSTANTIATE_TEST_SUITE_P(States, LockFileTest,
        ::testing::Values(
            LockFileCase { "Empty", [](const auto& path) { WriteBytes(path, {}); }, nullptr },
            LockFileCase { "RandomBytes",
                [](const auto& path) {
                    WriteBytes(path, { 0x9c, 0x00, 0xff, 0x17, '\n', 0x80 });
                },
                nullptr },
            LockFileCase { "NumberOfAProcessThatEnded",
                [](const auto& path) {
                    // As a process number, 9999999 is above the 4194304 that Linux allows at most,
                    // so no running process can have it.
                    WriteBytes(path, { '9', '9', '9', '9', '9', '9', '9' });
                },
                nullptr },
            // This very process runs, as a copy open on another workspace would; the text is
            // what a lock of its number, name and machine once held.
            LockFileCase { "NumberOfARunningProcess",
                [](const auto& path) {
                    const std::string text = std::to_string(::getpid()) + "\n"
                        + QFileInfo(QCoreApplication::applicationFilePath())
                              .fileName()
                              .toStdString()
                        + "\n" + QSysInfo::machineHostName().toStdString() + "\n";
                    WriteBytes(path, { text.begin(), text.end() });
                },
                nullptr },
            LockFileCase { "Folder",
                [](const auto& path) { std::filesystem::create_directory(path); }, "a folder" },
            LockFileCase { "Fifo", [](const auto& path) { ::mkfifo(path.c_str(), 0600); }, "FIFO" },
            LockFileCase { "DanglingLink",
                [](const auto& path) {
                    // The target is never created, which is what makes the link dangle.
                    std::filesystem::create_symlink(path.parent_path() / "gone", path);
                },
                "symbolic link" }),
        [](const ::testing::TestParamInfo<LockFileCase>& info) { return info.param.title; });

    TEST_F(DataSafetyTest, ShouldWriteATickToDiskAsSoonAsItChanges)
    {
        WriteTaskFile({ EveryDayTask("Walk the dog", WalkId) });
        OpenAugust2007();
        ClickTickBox(Cell3rdAugust2007, 0);
        // The write comes through the event loop, not within the click, so the file is waited for.
        EXPECT_TRUE(Eventually([&] { return RecordsIn(August2007) == tickOn3rd; }));
        ClickTickBox(Cell3rdAugust2007, 0);
        // The second click takes away the month's only tick, and the file must then go rather than
        // stay behind empty.
        EXPECT_TRUE(Eventually([&] { return !std::filesystem::exists(DataFile(August2007)); }));
    }

    struct UnreadableCase {
        const char* title;
        bool asFolder; // else a file whose reading fails with an I/O error
    };

    void PrintTo(const UnreadableCase& c, std::ostream* out)
    {
        *out << c.title;
    }

    class UnreadableTicksTest : public DataSafetyTest,
                                public ::testing::WithParamInterface<UnreadableCase> { };

    // Covers both ways a month file can refuse to be read. The month must still be usable: new
    // ticks work for the session, but they never reach the disk, because writing them would
    // replace ticks that could not be seen.
    TEST_P(UnreadableTicksTest, ShouldWarnOnceShowNoTicksAndNeverReplaceTheFile)
    {
        WriteTaskFile({ EveryDayTask("Walk the dog", WalkId) });
        const auto file = DataFile(August2007);
        // The file holds a real tick on the 3rd, so an unticked 3rd below shows that nothing was
        // taken from it.
        const std::vector<unsigned char> bytes = EncodeCheckMarks(tickOn3rd);
        if (GetParam().asFolder) {
            std::filesystem::create_directory(file);
        } else {
            WriteBytes(file, bytes);
            // Only reads of this path fail, so the task file still loads.
            SetReadFailureForTesting(file, EIO);
        }
        BoxRecorder boxes;
        OpenAugust2007();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].icon, MessageIcon::Warning);
        EXPECT_TRUE(boxes.boxes[0].text.contains(QString::fromStdString(file.string())));
        EXPECT_FALSE(Ticked(Cell3rdAugust2007));

        // Ticks the 4th, in cell 6, to give the form something it would normally write when the
        // month is left.
        ClickTickBox(Cell3rdAugust2007 + 1, 0);
        Next();
        Previous();
        EXPECT_TRUE(Ticked(Cell3rdAugust2007 + 1)) << "kept in memory for the session";
        EXPECT_EQ(boxes.boxes.size(), 1u) << "told once";
        ASSERT_TRUE(CloseForm());

        if (GetParam().asFolder) {
            EXPECT_TRUE(std::filesystem::is_directory(file));
        } else {
            // Lifted first, so that the simulated error cannot touch the test's own read.
            SetReadFailureForTesting({}, 0);
            EXPECT_EQ(ReadBytes(file), bytes);
        }
    }

    INSTANTIATE_TEST_SUITE_P(Ticks, UnreadableTicksTest,
        ::testing::Values(
            UnreadableCase { "AFolder", true }, UnreadableCase { "AnIOError", false }),
        [](const ::testing::TestParamInfo<UnreadableCase>& info) { return info.param.title; });

    // Follows one unsaved tick through its life: the write fails, the month is left and shown
    // again, closing is refused, and a later change of month writes it once there is room.
    TEST_F(DataSafetyTest, ShouldLeaveAMonthWhoseTicksCannotBeWrittenAndKeepThemUntilTheyCan)
    {
        WriteTaskFile({ EveryDayTask("Walk the dog", WalkId) });
        // 1 September 2007 is a Saturday, in cell 6, so cell 8 is the 3rd.
        WriteBytes(DataFile("Default-CK09012007.cks"), EncodeCheckMarks({ { { 6 + 2, WalkId } } }));
        BoxRecorder boxes({ MessageResult::No });
        OpenForm();
        ShowMonthOf(2007, 9);
        // Set after the form has opened, so that only writes from here on fail.
        SetWriteFailureAfterForTesting(0); // the disk is full from here on

        Previous(); // September's ticks did not change: nothing to write
        EXPECT_EQ(Month(), QStringLiteral("August - 2007"));
        EXPECT_TRUE(boxes.boxes.empty());

        ClickTickBox(Cell3rdAugust2007, 0);
        // Whether the click's own write or this change of month meets the full disk first, the
        // user must see one box in all.
        Next();
        EXPECT_EQ(Month(), QStringLiteral("September - 2007")) << "the user moves on";
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_TRUE(
            boxes.boxes[0].text.contains(QString::fromStdString(DataFile(August2007).string())));
        EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("No space left on device")));

        // August's file was never written, so a tick shown now can only come from memory.
        Previous();
        EXPECT_TRUE(Ticked(Cell3rdAugust2007)) << "kept in memory and shown again";
        Next();
        EXPECT_EQ(boxes.boxes.size(), 1u) << "told once";

        // Closing asks, and No keeps the window and the ticks.
        EXPECT_FALSE(CloseForm());
        // The earlier warning does not stand in for the closing question: that one is asked anew
        // and names the file at stake.
        ASSERT_EQ(boxes.boxes.size(), 2u);
        EXPECT_TRUE(boxes.boxes[1].text.contains(QString::fromStdString(August2007)));
        EXPECT_TRUE(form->isVisible());

        // With room again, the next chance writes August although September is shown.
        SetWriteFailureAfterForTesting(std::nullopt);
        Previous();
        EXPECT_EQ(RecordsIn(August2007), tickOn3rd);
        ASSERT_TRUE(CloseForm());
        // The count stays at 2: with August written, closing has nothing left to ask about.
        EXPECT_EQ(boxes.boxes.size(), 2u);
    }

    TEST_F(DataSafetyTest, ShouldAskBeforeClosingWithNoAsTheAnswerEnterGives)
    {
        WriteTaskFile({ EveryDayTask("Walk the dog", WalkId) });
        OpenAugust2007();
        // The added task exists only in memory, so closing has to save, and the full disk set
        // below makes that fail.
        AppendTask(EveryDayTask("Feed the cat", 2));
        BoxRecorder boxes({ MessageResult::No });
        SetWriteFailureAfterForTesting(0);
        EXPECT_FALSE(CloseForm());
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].buttons, MessageButtons::YesNo);
        // Pressing Enter without reading must keep the window, since closing would lose the task.
        EXPECT_EQ(boxes.boxes[0].defaultButton, MessageResult::No);
    }

    // A link to nowhere must not pass for a missing file: the form would start an empty calendar
    // and, on saving, put a file where the link to the real one was.
    TEST_F(DataSafetyTest, ShouldTreatADanglingLinkAsAnUnreadableTaskFileAndWriteNothing)
    {
        const auto taskFile = DataFile("Default-tasks.tsk");
        // The folder is never created, as with a drive that is not mounted.
        const std::filesystem::path target = Folder() / "unmounted" / "tasks.tsk";
        std::filesystem::create_symlink(target, taskFile);
        BoxRecorder boxes;
        OpenAugust2007();
        EXPECT_TRUE(form->TaskFileRefused());
        ASSERT_EQ(boxes.boxes.size(), 1u);
        // The box names the target, which is the path the user has to bring back.
        EXPECT_TRUE(boxes.boxes[0].text.contains(QString::fromStdString(target.string())));

        // A new task, a tick, a change of month and a close are each an occasion to write, and
        // none may be used. Showing the month again gives the added task a row to tick.
        AppendTask(EveryDayTask("Walk the dog", WalkId));
        ShowMonthOf(2007, 8);
        ClickTickBox(Cell3rdAugust2007, 0);
        Next();
        ASSERT_TRUE(CloseForm());
        // A save that renames a new file into place would have turned the link into a regular
        // file.
        EXPECT_TRUE(std::filesystem::is_symlink(taskFile));
        EXPECT_EQ(std::filesystem::read_symlink(taskFile), target);
        EXPECT_FALSE(std::filesystem::exists(DataFile(August2007)));
    }

    TEST_F(DataSafetyTest, ShouldTellAtStartThatATrailingPieceWillBeDropped)
    {
        WriteTaskFile({ EveryDayTask("Walk the dog", WalkId) });
        {
            // The stream is a temporary, so it is flushed and closed at the end of this statement,
            // before the form reads the file. 100 bytes are less than one task record and
            // therefore make an incomplete piece.
            std::ofstream(DataFile("Default-tasks.tsk"), std::ios::binary | std::ios::app)
                << std::string(100, 'x');
        }
        BoxRecorder boxes;
        OpenAugust2007();
        // A trailing piece is not a refusal: the whole records before it load and the form works
        // as usual.
        EXPECT_FALSE(form->TaskFileRefused());
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].icon, MessageIcon::Warning);
        EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("100 bytes")));
        EXPECT_EQ(List(Cell3rdAugust2007)->Count(), 1) << "the whole task is loaded";
    }

    struct UnchangedCase {
        const char* title;
        std::size_t tail; // bytes of a trailing piece after the whole tasks
        bool dirty; // bytes that loading normalises: after a name's end, in the unused tail
    };

    void PrintTo(const UnchangedCase& c, std::ostream* out)
    {
        *out << c.title;
    }

    class UnchangedTaskFileTest : public DataSafetyTest,
                                  public ::testing::WithParamInterface<UnchangedCase> { };

    // Opening, browsing and closing without an edit must not count as a change, even where
    // encoding the loaded tasks again would give other bytes than the file holds.
    TEST_P(UnchangedTaskFileTest, ShouldKeepItsBytesAndTimeAfterOpeningAndClosing)
    {
        TaskRecordBytes walk = EncodeTaskRecord(EveryDayTask("Walk the dog", WalkId));
        if (GetParam().dirty) {
            // The name takes 12 characters, so byte 30 lies beyond its end, and byte 400 is in the
            // unused tail. Loading drops both, so a needless save would show as changed bytes.
            walk[30] = 'Z';
            walk[400] = 0xEE;
        }
        std::vector<unsigned char> bytes(walk.begin(), walk.end());
        bytes.resize(bytes.size() + GetParam().tail, 0x5A);
        const auto file = DataFile("Default-tasks.tsk");
        WriteBytes(file, bytes);
        // 9000 hours are 375 days. With so old a time, a rewrite shows even if it puts back the
        // very same bytes.
        const auto yearAgo
            = std::filesystem::file_time_type::clock::now() - std::chrono::hours(9000);
        std::filesystem::last_write_time(file, yearAgo);

        BoxRecorder boxes;
        OpenAugust2007();
        ASSERT_EQ(List(Cell3rdAugust2007)->Count(), 1);
        // Going to another month and back gives the form its chances to save before the close.
        Next();
        Previous();
        ASSERT_TRUE(CloseForm());

        EXPECT_EQ(ReadBytes(file), bytes);
        EXPECT_EQ(std::filesystem::last_write_time(file), yearAgo);
        // Only the trailing piece is told to the user; the normalised bytes pass without a box.
        EXPECT_EQ(boxes.boxes.size(), GetParam().tail ? 1U : 0U) << "only the warning at start";
    }

    INSTANTIATE_TEST_SUITE_P(TaskFiles, UnchangedTaskFileTest,
        ::testing::Values(UnchangedCase { "AsTheProgramWritesIt", 0, false },
            UnchangedCase { "WithATrailingPiece", 100, false },
            UnchangedCase { "WithBytesThatLoadingNormalises", 0, true }),
        [](const ::testing::TestParamInfo<UnchangedCase>& info) { return info.param.title; });

    TEST_F(DataSafetyTest, ShouldRemoveTheLeftoversOfKilledSavesAtStart)
    {
        // Named as a save names its temporary file, beside a file of the user's.
        const auto leftover = DataFile(".Default-tasks.tsk.tallowin-Ab12Cd");
        // It also starts with the task file's name, so a clean-up that matched names too loosely
        // would take it along.
        const auto usersOwn = DataFile("Default-tasks.tsk.backup");
        WriteBytes(leftover, std::vector<unsigned char>(440, 0));
        WriteBytes(usersOwn, std::vector<unsigned char>(440, 0));
        // Opening alone must do the clean-up; no save follows that could have done it instead.
        OpenForm();
        EXPECT_FALSE(std::filesystem::exists(leftover));
        EXPECT_TRUE(std::filesystem::exists(usersOwn));
    }

    // December 2007 begins on a Saturday: cells 0 to 5 are hidden.
    class KeyboardMenuTest : public DataSafetyTest {
    protected:
        // Leaves SelectedCell on a cell that the shown month hides, the state in which a menu
        // opened from the keyboard could act on the wrong cell. A failed ASSERT here keeps the
        // test body from running.
        void SetUp() override
        {
            DataSafetyTest::SetUp();
            WriteTaskFile({ EveryDayTask("Walk the dog", WalkId) });
            OpenForm();
            ShowMonthOf(2007, 10); // 1 October 2007 is a Monday, in cell 1
            // The press makes this the selected cell, and changing the month afterwards does not
            // reset it.
            Click(Panel(HiddenInDecember), Qt::LeftButton, QPoint(60, 8)); // beside the label
            ShowMonthOf(2007, 12); // the cell pressed last is hidden now
            ASSERT_EQ(SelectedCell, HiddenInDecember);
            ASSERT_FALSE(Panel(HiddenInDecember)->isVisible());
        }

        QMenu* Menu() const { return Find<QMenu>("PopupMenu1"); }
        QAction* Item(const char* name) const
        {
            return Menu()->findChild<QAction*>(QLatin1String(name));
        }

        static constexpr int HiddenInDecember = 1;
        // The 1st is in cell 6, so the 12th is 11 cells on, in cell 17.
        static constexpr int TwelfthOfDecember = 6 + 11;
    };

    TEST_F(KeyboardMenuTest, ShouldActOnTheCellWhoseListHasTheFocus)
    {
        for (const QKeyCombination key :
            { QKeyCombination(Qt::Key_Menu), QKeyCombination(Qt::ShiftModifier, Qt::Key_F10) }) {
            // Set back in each round, or the second key would pass on the selection the first one
            // made.
            SelectedCell = HiddenInDecember;
            List(TwelfthOfDecember)->setFocus(Qt::TabFocusReason);
            QTest::keyClick(List(TwelfthOfDecember), key.key(), key.keyboardModifiers());
            EXPECT_EQ(SelectedCell, TwelfthOfDecember) << key.key();
            ASSERT_TRUE(Menu()->isVisible());
            EXPECT_TRUE(Item("NewTask1")->isEnabled());
            // Hidden again so that the next round's visible menu is the work of its own key.
            Menu()->hide();
        }

        // A platform's own request from the keyboard acts on the focused list's cell too.
        SelectedCell = HiddenInDecember;
        // Sent directly to the list with the Keyboard reason, as a platform plugin would deliver
        // it, without a key press that the form could handle first.
        QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(5, 5),
            List(TwelfthOfDecember)->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(List(TwelfthOfDecember), &request);
        EXPECT_EQ(SelectedCell, TwelfthOfDecember);
        Menu()->hide();
    }

    TEST_F(KeyboardMenuTest, ShouldDisableTheCommandsOnAHiddenCell)
    {
        // Runs the menu's preparation directly, with SelectedCell still on the hidden cell from
        // SetUp and no list focused by the test.
        form->PopupMenu1Popup();
        for (const char* name : { "NewTask1", "ShowDay1", "ViewselectedTask1", "ModifySelected1",
                 "DeleteSelected1", "SkipThisDay1" })
            EXPECT_FALSE(Item(name)->isEnabled()) << name;
    }

} // namespace
} // namespace tallowin::testing
