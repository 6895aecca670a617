// The day window, opened from the month as a user does: what it shows, reading, editing and
// saving a memo with its questions, closing by button or Escape, ticks and new tasks that reach
// the month, printing, and a file that cannot be read or written or a memo too large to save.
#include "core/io/WholeFile.h"
#include "core/month/CheckMarks.h"
#include "platform/Printing.h"
#include "platform/rtf/RtfReader.h"
#include "ui/day/DayWindowFixture.h"
#include "ui/support/BoxRecorder.h"
#include "ui/tasks/NewTaskUnit.h"

#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTextDocument>
#include <QWindow>
#include <sys/stat.h>

namespace tallowin::testing {
namespace {

    // No task file is written before the month opens, so the day holds no item at all. With
    // nothing selected there is no memo to edit and no priority to choose.
    TEST_F(DayWindowTest, ShouldShowAnEmptyDayWithItsHeadingAndNothingToEdit)
    {
        OpenForm();
        ShowMonthOf(2007, 8);
        OnDay(7, [](TDayForm& form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Day Form"));
            EXPECT_EQ(In<QWidget>(form, "Client")->size(), QSize(761, 522));
            // The day of the month has two digits in the heading: the 7th reads "August 07".
            EXPECT_EQ(
                In<QLabel>(form, "Label1")->text(), QStringLiteral("Tuesday, August 07, 2007"));
            EXPECT_EQ(DayList(form)->Count(), 0);
            EXPECT_TRUE(MemoOf(form)->toPlainText().isEmpty());
            EXPECT_TRUE(MemoOf(form)->isReadOnly());
            EXPECT_FALSE(In<QPushButton>(form, "EditBT")->isEnabled());
            EXPECT_FALSE(In<QPushButton>(form, "SaveBT")->isEnabled());
            EXPECT_EQ(In<QComboBox>(form, "PriorityCB")->count(), 0);
            EXPECT_TRUE(form.isModal());
            // Nothing was edited, so the button closes the window at once, before the driver gets
            // to close it.
            Press(form, "CloseBT");
            EXPECT_FALSE(form.isVisible());
        });
    }

    // Rows count from 0 and levels from 1: row 2 of the cell is Task C, the third task, and shows
    // as "Level 3". The item selected in the month decides what the window opens on.
    TEST_F(DayWindowTest, ShouldOpenOnTheSelectedThirdTaskWithItsMemoAndLevel3)
    {
        OpenWithABC();
        OnSelectedTask(15, 2, [](TDayForm& form) {
            EXPECT_EQ(DayItems(form), (QStringList { "Task A", "Task B", "Task C" }));
            EXPECT_EQ(DayList(form)->SelectedRow(), 2);
            EXPECT_EQ(MemoOf(form)->toPlainText(), QStringLiteral("memo of C"));
            EXPECT_TRUE(MemoOf(form)->isReadOnly());
            EXPECT_TRUE(In<QPushButton>(form, "EditBT")->isEnabled());
            EXPECT_FALSE(In<QPushButton>(form, "SaveBT")->isEnabled());
            // One level for each task of the day, so three tasks give Level 1 to Level 3.
            EXPECT_EQ(PriorityEntries(form), (QStringList { "Level 1", "Level 2", "Level 3" }));
            EXPECT_EQ(In<QComboBox>(form, "PriorityCB")->currentText(), QStringLiteral("Level 3"));
        });
        EXPECT_EQ(SelectedItemIndex(CellOf(15)), -1) << "the month was redrawn";
    }

    // The double click lands on the panel beside the day's number, not on an item, so no selection
    // is carried into the window. Tasks are listed, yet no memo is read and Edit stays off until
    // one is selected.
    TEST_F(DayWindowTest, ShouldOpenWithNoItemSelectedOnADoubleClickWithoutSelection)
    {
        OpenWithABC();
        OnDay(15, [](TDayForm& form) {
            EXPECT_EQ(DayList(form)->SelectedRow(), -1);
            EXPECT_TRUE(MemoOf(form)->toPlainText().isEmpty());
            EXPECT_FALSE(In<QPushButton>(form, "EditBT")->isEnabled());
        });
    }

    // Selection decides which memo is shown, so a right press that moved it would swap the memo
    // under the user. The window opens on row 0 and the press is made over row 2, to tell the two
    // apart.
    TEST_F(DayWindowTest, ShouldOpenTheListsMenuWithoutSelectingTheItemUnderTheMouse)
    {
        OpenWithABC();
        OnSelectedTask(15, 0, [](TDayForm& form) {
            CheckListBox* list = DayList(form);
            const QPoint onItem
                = list->viewport()->mapTo(&form, QPoint(60, list->ItemRect(2).center().y()));
            // The press is sent to the native window, with its point mapped from the list's
            // viewport to the form. Qt then hands it on as it does a real press; QTest sending it
            // straight to the viewport would skip that way.
            QTest::mousePress(form.windowHandle(), Qt::RightButton, {}, onItem);
            auto* menu = In<QMenu>(form, "PopupMenu1");
            EXPECT_TRUE(menu->isVisible());
            EXPECT_EQ(list->SelectedRow(), 0) << "the memo shown stays the selected task's";
            EXPECT_EQ(MemoOf(form)->toPlainText(), QStringLiteral("memo of A"));
            // The press returned with the menu still up, so it has to be put away before the
            // driver closes the window.
            menu->hide();
        });
    }

    // The window works on its own list of the day. Closing has to carry the ticks back to the same
    // rows of the month's cell and into the tick file, without losing ticks of other days.
    TEST_F(DayWindowTest, ShouldBringATickSetInTheWindowToTheMonthAndItsFile)
    {
        OpenWithABC();
        ClickTickBox(CellOf(3), 0); // a tick of the month, saved with it
        OnDay(15, [](TDayForm& form) {
            TickDayItem(form, 1);
            EXPECT_TRUE(DayList(form)->IsChecked(1));
            Press(form, "CloseBT");
        });
        EXPECT_TRUE(List(CellOf(15))->IsChecked(1));
        EXPECT_FALSE(List(CellOf(15))->IsChecked(0));
        // Two records are due: A on the 3rd, ticked in the month before the window opened, and B
        // on the 15th, ticked in the window. The first would be missing if the file were written
        // from the window's day alone.
        EXPECT_EQ(ReadCheckMarks(DataFile("Default-CK01012008.cks")),
            (std::vector<CheckMarkRecord> { { CellOf(3), IdA }, { CellOf(15), IdB } }));
    }

    // Edit warns that changes are lost unless saved, and selecting another task then drops them
    // without asking. A's file has to keep its old text, and B's memo has to come up as if nothing
    // had been edited.
    TEST_F(DayWindowTest, ShouldDropEditsWithoutAQuestionWhenAnotherTaskIsSelected)
    {
        OpenWithABC();
        // Recording the boxes lets the counts below prove that a question was not asked, both on
        // the change of task and on closing.
        BoxRecorder boxes;
        OnSelectedTask(15, 0, [&](TDayForm& form) {
            EditAndType(form, QStringLiteral(" changed"));
            // The one box so far is the warning given by Edit. ASSERT, because the lines below
            // index into the list.
            ASSERT_EQ(boxes.boxes.size(), 1U);
            EXPECT_EQ(boxes.boxes[0].text,
                QStringLiteral("If this task is a reoccurring task, all occurrences will be "
                               "modified with the changes you make.\n\nYou must click the Save "
                               "button to save any changes before\nselecting another task or "
                               "closing this window."));
            EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("Warning"));
            EXPECT_EQ(boxes.boxes[0].icon, MessageIcon::Information);
            EXPECT_FALSE(MemoOf(form)->isReadOnly());
            EXPECT_TRUE(In<QPushButton>(form, "SaveBT")->isEnabled());
            EXPECT_FALSE(In<QPushButton>(form, "EditBT")->isEnabled());

            // A is still being edited here. The change of task has to put the buttons back too:
            // Save off, Edit on, and the memo read-only again.
            SelectDayItem(form, 1);
            EXPECT_EQ(MemoOf(form)->toPlainText(), QStringLiteral("memo of B"));
            EXPECT_TRUE(MemoOf(form)->isReadOnly());
            EXPECT_FALSE(In<QPushButton>(form, "SaveBT")->isEnabled());
            EXPECT_TRUE(In<QPushButton>(form, "EditBT")->isEnabled());
            Press(form, "CloseBT");
        });
        EXPECT_EQ(boxes.boxes.size(), 1U) << "no save question on closing";
        EXPECT_EQ(Memo(IdA), "memo of A");
    }

    // One way of closing the window over unsaved edits, with the answer given to the save question
    // and what the memo file must hold afterwards.
    struct CloseCase {
        // Also the name of the case in GoogleTest, so it must be unique and made of letters,
        // digits and underscores only.
        const char* title;
        const char* escapeIn; // the control with the focus when Escape is pressed; null: the
                              // Close Day button is pressed
        MessageResult answer; // to the save question
        // Whether the memo file ends up with the typed text, as rich text; otherwise it keeps the
        // plain text it began with.
        bool written;
    };

    // GoogleTest finds this by argument-dependent lookup and prints the title when a case fails,
    // in place of the struct's raw bytes. It has to stay in the same namespace as CloseCase.
    void PrintTo(const CloseCase& c, std::ostream* out)
    {
        *out << c.title;
    }

    class DayCloseQuestionTest : public DayWindowTest,
                                 public ::testing::WithParamInterface<CloseCase> { };

    // The memo depends on the answer, but the tick does not: after No the memo file is untouched
    // while the tick made in the window still reaches the month.
    TEST_P(DayCloseQuestionTest, ShouldAskToSaveOnClosingByButtonOrEscapeAndWriteOnlyOnYes)
    {
        const CloseCase& c = GetParam();
        // A task that occurs once, so that saving does not bring up the recurring-task question as
        // well. The only boxes are then the Edit warning and the save question.
        WriteTaskFile(
            { MakeTask(IdA, "Once task", EncodeDate(2008, 1, 15), 0, OccurrenceKind::Once) });
        WriteMemo(IdA, "memo of A");
        OpenForm();
        ShowMonthOf(2008, 1);
        // The single answer goes to the save question; the Edit warning comes first but takes none
        // from the list.
        BoxRecorder boxes({ c.answer });
        // Starts as false, so that an ASSERT failing inside the work, which leaves only the
        // lambda, still fails the case after it.
        bool closed = false;
        OnSelectedTask(15, 0, [&](TDayForm& form) {
            EditAndType(form, QStringLiteral(" plus"));
            TickDayItem(form, 0);
            if (!c.escapeIn) {
                Press(form, "CloseBT");
            } else {
                // A control has the keyboard focus only in an active window, so the activation
                // must be waited for before the focus is set and checked.
                form.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
                QWidget* focus = In<QWidget>(form, c.escapeIn);
                focus->setFocus();
                ASSERT_TRUE(focus->hasFocus());
                // The key goes to the focused control, which may have a use of its own for Escape.
                // The cases try the memo, the list and the priority box, and the window has to
                // close from each of them.
                QTest::keyClick(focus, Qt::Key_Escape);
            }
            // Read before the work returns: the driver closes a window that is still open then,
            // which would hide a failure to close here.
            closed = !form.isVisible();
        });
        EXPECT_TRUE(closed);
        // Box 0 is the Edit warning and box 1 the save question. A third would mean that something
        // was asked twice.
        ASSERT_EQ(boxes.boxes.size(), 2U);
        EXPECT_EQ(boxes.boxes[1].text,
            QStringLiteral("Do you wish to save the changes you made to the current task memo?"));
        EXPECT_EQ(boxes.boxes[1].caption, QStringLiteral("Save"));
        EXPECT_EQ(boxes.boxes[1].icon, MessageIcon::Question);
        EXPECT_EQ(boxes.boxes[1].buttons, MessageButtons::YesNo);
        const std::string memo = Memo(IdA);
        EXPECT_EQ(memo.find("memo of A plus") != std::string::npos, c.written) << memo;
        // The memo was set up as plain text, so the RTF header shows that the file was rewritten
        // and not just left with matching words.
        EXPECT_EQ(memo.starts_with("{\\rtf"), c.written) << "written as rich text";
        EXPECT_TRUE(List(CellOf(15))->IsChecked(0)) << "the list is copied back";
    }

    // Both answers are tried with the button. Escape is tried from each of three controls, with No
    // in one of them, so neither way of closing is tied to a single answer.
    INSTANTIATE_TEST_SUITE_P(Answers, DayCloseQuestionTest,
        ::testing::Values(CloseCase { "ButtonYes", nullptr, MessageResult::Yes, true },
            CloseCase { "ButtonNo", nullptr, MessageResult::No, false },
            CloseCase { "EscapeInMemoYes", "Memo1", MessageResult::Yes, true },
            CloseCase { "EscapeInListNo", "DayListBox", MessageResult::No, false },
            CloseCase { "EscapeInPriorityYes", "PriorityCB", MessageResult::Yes, true }),
        [](const ::testing::TestParamInfo<CloseCase>& info) { return info.param.title; });

    // The save question as the user meets it, on screen: Escape in the window asks it; Escape
    // on it or its close box answers neither Yes nor No, and the window stays with the edits.
    // Only a press of No drops them.
    TEST_F(DayWindowTest, ShouldKeepTheEditsWhenTheSaveQuestionIsEscapedOrClosed)
    {
        OpenWithABC();
        std::optional<BoxRecorder> afterwards; // answers the driver's close if No failed
        OnSelectedTask(15, 0, [&](TDayForm& form) {
            {
                // Lives for the Edit warning alone. Once it is gone, the save question comes up as
                // a real QMessageBox, which the drivers below can press keys and buttons on.
                const BoxRecorder warning;
                EditAndType(form, QStringLiteral(" kept"));
            }
            form.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
            MemoOf(form)->setFocus();
            // The driver has to exist before the key is pressed: the key press returns only after
            // the question has been answered, so nothing after it could answer.
            const auto askAndAnswer = [&form](const std::function<void(QMessageBox&)>& answer) {
                const ModalDriver<QMessageBox> question([&answer](QMessageBox& box) {
                    EXPECT_EQ(box.windowTitle(), QStringLiteral("Save"));
                    answer(box);
                });
                QTest::keyClick(MemoOf(form), Qt::Key_Escape);
            };
            // Both ways leave the question without a choice. They run one after the other on the
            // same window, so the second also shows that the window can ask again after the first.
            for (const auto& [how, answer] :
                { std::pair<const char*, std::function<void(QMessageBox&)>> {
                      "Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); } },
                    { "close box", [](QMessageBox& box) { box.close(); } } }) {
                askAndAnswer(answer);
                EXPECT_TRUE(form.isVisible()) << how;
                EXPECT_TRUE(MemoOf(form)->toPlainText().endsWith(QStringLiteral(" kept"))) << how;
                EXPECT_TRUE(In<QPushButton>(form, "SaveBT")->isEnabled()) << how;
            }
            // The No button is really clicked here, to tell a deliberate No from a question that
            // was only dismissed.
            askAndAnswer([](QMessageBox& box) { box.button(QMessageBox::No)->click(); });
            EXPECT_FALSE(form.isVisible()) << "No drops the edits and closes";
            // Set up only now, since an earlier recorder would have taken the questions off the
            // screen. It is declared outside the work because the driver's close comes after the
            // work has returned.
            afterwards.emplace(std::deque { MessageResult::No });
        });
        EXPECT_EQ(Memo(IdA), "memo of A");
    }

    // Yes to the first question leads to a second one, as the task is on every day. Cancel there
    // has to stop the closing too, not just the writing; otherwise the edits would go with the
    // window.
    TEST_F(DayWindowTest, ShouldStayOpenWithTheEditsWhenTheRecurringQuestionIsCancelledOnClosing)
    {
        OpenWithABC();
        // Closing: Yes to save, Cancel to the recurring-task question; the driver's close: No.
        BoxRecorder boxes({ MessageResult::Yes, MessageResult::Cancel, MessageResult::No });
        bool stayedOpen = false;
        OnSelectedTask(15, 0, [&](TDayForm& form) {
            EditAndType(form, QStringLiteral(" kept"));
            Press(form, "CloseBT");
            // Noted inside the work, because the driver then closes the window and its No drops
            // the edits.
            stayedOpen = form.isVisible();
            EXPECT_TRUE(In<QPushButton>(form, "SaveBT")->isEnabled());
            EXPECT_TRUE(MemoOf(form)->toPlainText().endsWith(QStringLiteral(" kept")));
        });
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(Memo(IdA), "memo of A");
    }

    // A kind of task with the answers given in turn, and what must come of pressing Save.
    struct SaveCase {
        const char* title;
        OccurrenceKind kind;
        // Used in order. A cancelled save leaves the edits pending, so that case needs a further
        // No for the save question at the driver's close.
        std::deque<MessageResult> answers;
        std::size_t questions; // recurring-task questions asked
        // Also settles the buttons after Save: written means Save off and Edit on, not written
        // means the reverse.
        bool written;
    };

    void PrintTo(const SaveCase& c, std::ostream* out)
    {
        *out << c.title;
    }

    class DaySaveTest : public DayWindowTest, public ::testing::WithParamInterface<SaveCase> { };

    // The same task is written for each case with only its kind changed, so a difference in the
    // questions can come only from the kind.
    TEST_P(DaySaveTest, ShouldAskBeforeSavingTheMemoOfARecurringTaskOnly)
    {
        const SaveCase& c = GetParam();
        WriteTaskFile({ MakeTask(WeeklyId, "The task", EncodeDate(2008, 1, 1),
            EncodeDate(2008, 12, 31), c.kind, 0x7f) });
        WriteMemo(WeeklyId, "old memo");
        OpenForm();
        ShowMonthOf(2008, 1);
        BoxRecorder boxes(c.answers);
        // Both are read right after Save, while the window is open; the driver's close comes later
        // and may ask questions of its own.
        bool saveEnabledAfter = false;
        bool editEnabledAfter = false;
        // The 1st is the task's start date, so the kind that occurs once is found on it as well.
        OnSelectedTask(1, 0, [&](TDayForm& form) {
            EditAndType(form, QStringLiteral(" new"));
            Press(form, "SaveBT");
            saveEnabledAfter = In<QPushButton>(form, "SaveBT")->isEnabled();
            editEnabledAfter = In<QPushButton>(form, "EditBT")->isEnabled();
        });
        // Counted by their OK and Cancel buttons, because the Edit warning and, after a cancelled
        // save, the closing question are recorded in the same list.
        std::size_t questions = 0;
        for (const MessageBoxRequest& box : boxes.boxes)
            if (box.buttons == MessageButtons::OkCancel) {
                ++questions;
                EXPECT_EQ(box.text,
                    QStringLiteral("This task is recurring, if you continue and save, all "
                                   "occurrances of this task will be modified.\n\nDo you want to "
                                   "continue?"));
                EXPECT_EQ(box.caption, QStringLiteral("Warning"));
                EXPECT_EQ(box.icon, MessageIcon::Information);
            }
        EXPECT_EQ(questions, c.questions);
        EXPECT_EQ(Memo(WeeklyId).find("old memo new") != std::string::npos, c.written);
        EXPECT_EQ(saveEnabledAfter, !c.written) << "Cancel keeps the edit state";
        EXPECT_EQ(editEnabledAfter, c.written);
    }

    // In WeeklyCancelled, Save asks once and gets Cancel: the file stays "old memo", Save stays on
    // and Edit off, and No then answers the driver's close. In Once nothing is asked, so its list
    // of answers is empty.
    INSTANTIATE_TEST_SUITE_P(Kinds, DaySaveTest,
        ::testing::Values(SaveCase { "WeeklyCancelled", OccurrenceKind::Weekly,
                              { MessageResult::Cancel, MessageResult::No }, 1, false },
            SaveCase { "WeeklyOk", OccurrenceKind::Weekly, { MessageResult::Ok }, 1, true },
            SaveCase { "Once", OccurrenceKind::Once, {}, 0, true }),
        [](const ::testing::TestParamInfo<SaveCase>& info) { return info.param.title; });

    // Adding a task rebuilds the day's list in the open window. Ticks are carried over, but the
    // selection goes, and the priority list is emptied along with it.
    TEST_F(DayWindowTest, ShouldListANewTaskOfTheDayLastUntickedWithNothingSelected)
    {
        OpenWithABC();
        OnSelectedTask(15, 1, [](TDayForm& form) {
            TickDayItem(form, 0);
            // Three entries while B is selected, so that the count of 0 further down shows a
            // change and not a box that was empty all along.
            ASSERT_EQ(PriorityEntries(form).size(), 3);
            // Set up before the action is triggered, since the dialog is modal and has to be
            // filled in while the trigger is still running.
            const ModalDriver<TNewTaskForm> newTask([](TNewTaskForm& dialog) {
                QTest::keyClicks(
                    FindControl<QLineEdit>(&dialog, QStringLiteral("TaskName")), "Task D");
                QTest::mouseClick(
                    FindControl<QPushButton>(&dialog, QStringLiteral("SaveBT")), Qt::LeftButton);
            });
            // By the time this returns the dialog has been saved and closed, so the list can be
            // checked straight away.
            In<QAction>(form, "NewTask2")->trigger();
            EXPECT_EQ(DayItems(form), (QStringList { "Task A", "Task B", "Task C", "Task D" }));
            EXPECT_TRUE(DayList(form)->IsChecked(0)) << "ticks kept";
            EXPECT_FALSE(DayList(form)->IsChecked(3));
            EXPECT_EQ(DayList(form)->SelectedRow(), -1);
            EXPECT_EQ(In<QComboBox>(form, "PriorityCB")->count(), 0);
        });
        // After the window has closed, the month's cell and the task file must show the fourth
        // task too, not only the window.
        EXPECT_EQ(Items(CellOf(15)).size(), 4);
        EXPECT_TRUE(List(CellOf(15))->IsChecked(0));
        EXPECT_EQ(ReadTaskFile(DataFile("Default-tasks.tsk")).size(), 4U);
    }

    // Opens the day list's menu with the right button over item `row`.
    QMenu* OpenDayListMenu(TDayForm& form, int row)
    {
        CheckListBox* list = DayWindowTest::DayList(form);
        // Sent through the native window, so the item's point is mapped to the form first. The
        // press does not select the item; a caller that needs a selection makes it beforehand.
        QTest::mousePress(form.windowHandle(), Qt::RightButton, {},
            list->viewport()->mapTo(&form, QPoint(60, list->ItemRect(row).center().y())));
        auto* menu = FindControl<QMenu>(&form, QStringLiteral("PopupMenu1"));
        // EXPECT and not ASSERT, which can be used only in functions that return nothing.
        EXPECT_TRUE(menu->isVisible());
        // Returned while still open: the caller clicks an entry or hides it.
        return menu;
    }

    // Skipping takes one day out of a recurring task and leaves the task itself. B's tick goes
    // with its row, and the rows after it move up, so the ticks that remain must follow their
    // tasks and not their row numbers.
    TEST_F(DayWindowTest, ShouldSkipTheSelectedTaskOnTheDayFromTheListsMenuKeepingTheOtherTicks)
    {
        OpenWithABC();
        ClickTickBox(CellOf(15), 1); // B's tick on the day goes with the day
        ClickTickBox(CellOf(16), 2);
        BoxRecorder boxes;
        OnSelectedTask(15, 1, [](TDayForm& form) {
            TickDayItem(form, 0); // a tick set in the window stays
            QMenu* menu = OpenDayListMenu(form, 1);
            auto* skip = In<QAction>(form, "SkipThisDay1");
            ASSERT_TRUE(skip->isEnabled());
            // A click on the entry where it is drawn, so the menu closes as it does for a user.
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(skip).center());
            EXPECT_EQ(DayItems(form), (QStringList { "Task A", "Task C" }));
            EXPECT_TRUE(DayList(form)->IsChecked(0));
            EXPECT_EQ(DayList(form)->SelectedRow(), -1);
            // Row 1 is Task C by now, but a right press selects nothing, so the entry has no task
            // to act on and must be off.
            menu = OpenDayListMenu(form, 1);
            EXPECT_FALSE(skip->isEnabled()) << "nothing selected";
            menu->hide();
            Press(form, "CloseBT");
        });
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_EQ(Items(CellOf(15)).size(), 2);
        // January has 31 days, and 31 - 1 = 30: only the 15th has lost the task.
        EXPECT_EQ(DaysListing(QStringLiteral("Task B")).size(), 30U);
        // Before the window opened the ticks were B on the 15th and C on the 16th. B's is gone,
        // A's from the window is added, and C's on another day is untouched.
        EXPECT_EQ(ReadCheckMarks(DataFile("Default-CK01012008.cks")),
            (std::vector<CheckMarkRecord> { { CellOf(15), IdA }, { CellOf(16), IdC } }));
        const std::vector<TaskRecord> stored = ReadTaskFile(DataFile("Default-tasks.tsk"));
        ASSERT_EQ(stored.size(), 3U);
        // The records keep the order of the task file, so index 1 is B. The skipped day is stored
        // in its record, while A and C have none.
        EXPECT_EQ(stored[1].skipCount, 1);
        EXPECT_EQ(stored[1].skipped[0], EncodeDate(2008, 1, 15));
        EXPECT_EQ(stored[0].skipCount + stored[2].skipCount, 0);
    }

    // The task's dates run from 15 January 2008 to 14 January 2009 although it occurs once, so the
    // entry must go by the kind of task and not by the length of that range.
    TEST_F(DayWindowTest, ShouldNotOfferToSkipTheOnlyDayOfAOnceTask)
    {
        WriteTaskFile({ MakeTask(IdA, "Task A", EncodeDate(2008, 1, 15), EncodeDate(2009, 1, 14),
                            OccurrenceKind::Once),
            EveryDayTask("Task B", IdB) });
        WriteMemo(IdA, "memo of A");
        WriteMemo(IdB, "memo of B");
        OpenForm();
        ShowMonthOf(2008, 1);
        BoxRecorder boxes;
        // Both start as the opposite of what is expected, so they fail if the work never gets to
        // set them.
        bool onceOffered = true;
        bool everyDayOffered = false;
        OnSelectedTask(15, 0, [&](TDayForm& form) {
            auto* skip = In<QAction>(form, "SkipThisDay1");
            // The menu is opened and hidden only to bring the entry up to date for the selected
            // task; its state can still be read afterwards.
            OpenDayListMenu(form, 0)->hide();
            onceOffered = skip->isEnabled();
            // B has to be selected by a left click first, as opening the menu over it would leave
            // A selected.
            SelectDayItem(form, 1);
            OpenDayListMenu(form, 1)->hide();
            everyDayOffered = skip->isEnabled();
        });
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_FALSE(onceOffered);
        EXPECT_TRUE(everyDayOffered);
    }

    // An empty memo with Edit on would let the user save nothing over a file that merely could not
    // be read. The message therefore comes with Edit off.
    TEST_F(DayWindowTest, ShouldReportAMemoThatCannotBeReadAndOfferNothingToWriteOverIt)
    {
        OpenWithABC();
        std::filesystem::remove(DataFile("Default-302"));
        BoxRecorder boxes;
        // Opens on A, whose memo is readable, so that the failure comes from selecting B in a
        // window already in use.
        OnSelectedTask(15, 0, [&](TDayForm& form) {
            SelectDayItem(form, 1);
            ASSERT_EQ(boxes.boxes.size(), 1U);
            EXPECT_EQ(boxes.boxes[0].icon, MessageIcon::Stop);
            EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("Default-302")));
            // The system's own reason is passed on, next to the name of the file.
            EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("No such file")));
            EXPECT_TRUE(MemoOf(form)->toPlainText().isEmpty());
            EXPECT_FALSE(In<QPushButton>(form, "EditBT")->isEnabled());
        });
        // Neither the failed read nor the closing may create the file.
        EXPECT_FALSE(std::filesystem::exists(DataFile("Default-302")));
    }

    // The three ways from the month that open the window with a task already selected.
    enum class Opening { ViewDay, ViewSelectedTask, DoubleClickOnTheItem };

    struct OpenOnTask {
        const char* title;
        Opening opening;
    };

    void PrintTo(const OpenOnTask& c, std::ostream* out)
    {
        *out << c.title;
    }

    class DayUnreadableMemoTest : public DayWindowTest,
                                  public ::testing::WithParamInterface<OpenOnTask> { };

    // However the window opens on a task whose memo cannot be read, the message comes over a
    // window of the program on screen, and neither Edit nor Save can then write over the memo.
    TEST_P(DayUnreadableMemoTest, ShouldReportTheMemoOverTheWindowAndOfferNothingToWriteOverIt)
    {
        // Keeps the file small while still over the limit. It must last for the whole test,
        // because the size check at the end asks for the limit again.
        const RtfInputLimitForTesting limit(4096);
        OpenWithABC();
        const auto memo = DataFile("Default-302");
        // One byte over: 4096 + 1 = 4097, the smallest size that has to be refused.
        std::filesystem::resize_file(memo, RtfInputLimit() + 1);
        BoxRecorder boxes({ MessageResult::Ok }); // were the memo saved: its recurring question
        // Kept only to compare addresses after the window has closed, never to reach the window
        // through it.
        const QWidget* opened = nullptr;
        const std::function<void(TDayForm&)> work = [&](TDayForm& form) {
            opened = &form;
            EXPECT_EQ(DayList(form)->SelectedRow(), 1);
            EXPECT_TRUE(MemoOf(form)->toPlainText().isEmpty());
            EXPECT_FALSE(In<QPushButton>(form, "EditBT")->isEnabled());
            EXPECT_FALSE(In<QPushButton>(form, "SaveBT")->isEnabled());
            // Edit and Save are off and the memo is read-only, so none of these steps may take
            // effect. They are what a user would try in order to write over the file.
            EditAndType(form, QStringLiteral("typed"));
            Press(form, "SaveBT");
            Press(form, "CloseBT");
        };
        // Only the way of opening differs; the checks in the window are the same for all three.
        switch (GetParam().opening) {
        case Opening::ViewDay:
            OnDayFromTheMenuKey(15, 1, work);
            break;
        case Opening::ViewSelectedTask:
            OnSelectedTask(15, 1, work);
            break;
        case Opening::DoubleClickOnTheItem:
            OnDoubleClickedItem(15, 1, work);
            break;
        }
        // A save would have replaced the file with a short one, so an unchanged size shows that it
        // was left alone.
        EXPECT_EQ(
            std::filesystem::file_size(memo), static_cast<std::uintmax_t>(RtfInputLimit()) + 1)
            << "written over";
        // A single box also shows that the disabled Edit gave no warning and that closing asked
        // nothing.
        ASSERT_EQ(boxes.boxes.size(), 1U);
        EXPECT_EQ(boxes.boxes[0].icon, MessageIcon::Stop);
        EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("Default-302")));
        // The message may come before the day window is up or after it, so either the month's
        // window or the day window may own it.
        EXPECT_TRUE(boxes.boxes[0].owner == form.get() || boxes.boxes[0].owner == opened);
        EXPECT_TRUE(boxes.ownersOnScreen[0]) << "owned by a window not on screen yet";
    }

    INSTANTIATE_TEST_SUITE_P(Openings, DayUnreadableMemoTest,
        ::testing::Values(OpenOnTask { "ViewDay", Opening::ViewDay },
            OpenOnTask { "ViewSelectedTask", Opening::ViewSelectedTask },
            OpenOnTask { "DoubleClickOnTheItem", Opening::DoubleClickOnTheItem }),
        [](const ::testing::TestParamInfo<OpenOnTask>& info) { return info.param.title; });

    // Notes the size of the day window's native window each time its memo changes.
    class NativeSizeWhileReading final : public QObject {
    public:
        // One entry for each change of the memo after the window was shown, in order.
        std::vector<QSize> sizes;

    protected:
        // Installed on the application, so it sees the events of all objects and picks out the day
        // window by its type. It hooks in at the Show event because the memo may be filled before
        // the test's own work gets to run.
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (auto* form = dynamic_cast<TDayForm*>(watched);
                form && event->type() == QEvent::Show)
                connect(DayWindowTest::MemoOf(*form)->document(), &QTextDocument::contentsChange,
                    this, [this, form] {
                        // Without a native window an invalid size is noted, which cannot match the
                        // design and so fails the comparison.
                        sizes.push_back(
                            form->windowHandle() ? form->windowHandle()->size() : QSize());
                    });
            // Watches only: the event still goes on to its receiver.
            return false;
        }
    };

    // Reading the memo of the task selected on opening lets events run. The native window has
    // the design's size by then: a display without a window manager reports the size the
    // native window has back to the window, which keeps it.
    TEST_F(DayWindowTest, ShouldHaveItsSizeOnScreenWhenItOpensOnASelectedTask)
    {
        OpenWithABC();
        NativeSizeWhileReading reading;
        // In place before the window is opened, since the changes of interest happen while it
        // opens.
        QApplication::instance()->installEventFilter(&reading);
        QSize designed;
        OnDayFromTheMenuKey(15, 2, [&designed](TDayForm& form) {
            EXPECT_EQ(MemoOf(form)->toPlainText(), QStringLiteral("memo of C"));
            EXPECT_EQ(In<QWidget>(form, "Client")->size(), QSize(761, 522));
            designed = form.size();
        });
        QApplication::instance()->removeEventFilter(&reading);
        // With no change noted, the loop below would check nothing and pass.
        ASSERT_FALSE(reading.sizes.empty());
        for (const QSize size : reading.sizes)
            EXPECT_EQ(size, designed) << size.width() << "x" << size.height();
    }

    // Writing to a FIFO like a plain file could hang, as opening one for writing waits for a
    // reader. The save has to notice what the path has become, refuse, and keep the edits.
    TEST_F(DayWindowTest, ShouldRefuseToSaveOverAMemoThatBecameAFifo)
    {
        OpenWithABC();
        // The recurring-task question, the refusal, and No to the driver's close.
        BoxRecorder boxes({ MessageResult::Ok, MessageResult::No });
        const auto memo = DataFile("Default-301");
        OnSelectedTask(15, 0, [&](TDayForm& form) {
            EditAndType(form, QStringLiteral(" new"));
            // Swapped only after the memo was read and edited, so the opening is normal and the
            // save alone meets the FIFO.
            std::filesystem::remove(memo);
            ASSERT_EQ(::mkfifo(memo.c_str(), 0600), 0);
            Press(form, "SaveBT");
            EXPECT_TRUE(In<QPushButton>(form, "SaveBT")->isEnabled()) << "still editing";
        });
        EXPECT_TRUE(std::filesystem::is_fifo(memo));
        // Looked up by its icon, as the warning and the questions are recorded in the same list.
        const auto refusal = std::find_if(boxes.boxes.begin(), boxes.boxes.end(),
            [](const MessageBoxRequest& box) { return box.icon == MessageIcon::Stop; });
        ASSERT_NE(refusal, boxes.boxes.end());
        EXPECT_TRUE(refusal->text.contains(QStringLiteral("Default-301\nnot a regular file")))
            << refusal->text.toStdString();
    }

    // The busy pointer while a memo is read, gone again after it and before a message.
    TEST_F(DayWindowTest, ShouldShowTheBusyPointerWhileAMemoIsReadOnly)
    {
        OpenWithABC();
        std::filesystem::remove(DataFile("Default-302"));
        // The shape of the override cursor, or -1 when none is set and the pointer is the usual
        // one.
        const auto pointer = [] {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            return cursor == nullptr ? -1 : static_cast<int>(cursor->shape());
        };
        std::vector<int> whileReading;
        std::vector<int> atMessages;
        // Stands in for a BoxRecorder because the pointer has to be noted at the moment each
        // message comes up, not afterwards.
        SetMessageBoxResponderForTesting([&](const MessageBoxRequest&) {
            atMessages.push_back(pointer());
            return MessageResult::Ok;
        });
        OnSelectedTask(15, 0, [&](TDayForm& form) {
            // The document changes while the memo is being put into it, so this notes the pointer
            // in the middle of the read.
            QObject::connect(MemoOf(form)->document(), &QTextDocument::contentsChange, &form,
                [&] { whileReading.push_back(pointer()); });
            SelectDayItem(form, 2); // the memo of C is read
            ASSERT_FALSE(whileReading.empty());
            // The wait pointer, as this small memo is read at once and the window does not answer
            // meanwhile. A large one read in the background has Qt::BusyCursor instead.
            EXPECT_EQ(whileReading.back(), Qt::WaitCursor);
            EXPECT_EQ(pointer(), -1);
            SelectDayItem(form, 1); // B has no memo file: a message
            // Already taken back when the message appears, so the user does not have to answer it
            // under a busy pointer.
            EXPECT_EQ(atMessages, std::vector<int> { -1 });
            EXPECT_EQ(pointer(), -1);
        });
        // The responder refers to locals of this test, so it must not outlive them.
        SetMessageBoxResponderForTesting({});
    }

    // A failed write stops the closing just as a cancelled one does: the edits exist only in the
    // window, and closing would lose them.
    TEST_F(DayWindowTest, ShouldStayOpenWhenTheMemoCannotBeWrittenOnClosing)
    {
        OpenWithABC();
        // In order: Yes to saving, Ok to the recurring-task question, and No at the driver's close
        // after the write has failed.
        BoxRecorder boxes({ MessageResult::Yes, MessageResult::Ok, MessageResult::No });
        bool stayedOpen = false;
        OnSelectedTask(15, 0, [&](TDayForm& form) {
            EditAndType(form, QStringLiteral(" lost?"));
            // On only around this one close; the fixture's TearDown clears it as well.
            SetWriteFailureAfterForTesting(0);
            Press(form, "CloseBT");
            SetWriteFailureAfterForTesting(std::nullopt);
            stayedOpen = form.isVisible();
            EXPECT_TRUE(In<QPushButton>(form, "SaveBT")->isEnabled());
            EXPECT_TRUE(MemoOf(form)->toPlainText().endsWith(QStringLiteral("lost?")));
        });
        EXPECT_TRUE(stayedOpen);
        const auto failure = std::find_if(boxes.boxes.begin(), boxes.boxes.end(),
            [](const MessageBoxRequest& box) { return box.icon == MessageIcon::Stop; });
        ASSERT_NE(failure, boxes.boxes.end());
        EXPECT_TRUE(failure->text.contains(QStringLiteral("Default-301")));
        // The failed write left the old memo whole, neither cut short nor emptied.
        EXPECT_EQ(Memo(IdA), "memo of A");
    }

    TEST_F(DayWindowTest, ShouldRefuseToSaveAMemoTooLargeToBeOpenedAgainAndKeepItInTheWindow)
    {
        const RtfInputLimitForTesting limit(4096);
        OpenWithABC();
        // Each of these characters takes at least six bytes of RTF ("\u19968?"), so the memo
        // comes out larger than a memo may be read. One insert keeps building it cheap.
        const QString tooLarge(RtfInputLimit() / 6, QChar(0x4E00));
        // Save: the recurring-task question; closing: the save question, the recurring-task
        // question; the driver's close at the end: the save question, answered No.
        BoxRecorder boxes(
            { MessageResult::Ok, MessageResult::Yes, MessageResult::Ok, MessageResult::No });
        bool stayedOpen = false;
        OnSelectedTask(15, 0, [&](TDayForm& form) {
            Press(form, "EditBT");
            // Put in through the cursor, and the memo counts as edited all the same.
            MemoOf(form)->textCursor().insertText(tooLarge);
            Press(form, "SaveBT");
            EXPECT_TRUE(In<QPushButton>(form, "SaveBT")->isEnabled());
            EXPECT_FALSE(MemoOf(form)->isReadOnly());
            Press(form, "CloseBT");
            stayedOpen = form.isVisible();
            EXPECT_TRUE(In<QPushButton>(form, "SaveBT")->isEnabled());
            // The 9 are the characters of "memo of A": 682 + 9 = 691. Nothing was cut to make the
            // memo fit.
            EXPECT_EQ(MemoOf(form)->toPlainText().size(), tooLarge.size() + 9);
        });
        EXPECT_TRUE(stayedOpen);
        std::vector<QString> refusals;
        for (const MessageBoxRequest& box : boxes.boxes)
            if (box.icon == MessageIcon::Stop)
                refusals.push_back(box.text);
        ASSERT_EQ(refusals.size(), 2U) << "on Save and on closing";
        for (const QString& text : refusals) {
            EXPECT_TRUE(text.startsWith(QStringLiteral("The memo is too large to be saved.\n")))
                << text.toStdString();
            // The wording names 16 MB even while the limit is lowered for this test.
            EXPECT_TRUE(text.endsWith(QStringLiteral("a memo may take at most 16 MB.")))
                << text.toStdString();
        }
        EXPECT_EQ(Memo(IdA), "memo of A");
    }

    TEST_F(DayWindowTest, ShouldPrintTheMemoAsOneJobOrOfferAPdfWithoutAPrinter)
    {
        OpenWithABC();
        SetDefaultPrinterForTesting(QString());
        const auto pdf = Folder() / "memo.pdf";
        QString proposed;
        // Takes the place of the file dialog: it notes the proposed name and sends the output into
        // the test's folder.
        SetPdfPathChooserForTesting([&](QWidget*, const QString& path) {
            proposed = path;
            return QString::fromStdString(pdf.string());
        });
        BoxRecorder boxes({ MessageResult::Yes });
        OnSelectedTask(15, 0, [](TDayForm& form) { In<QAction>(form, "Print2")->trigger(); });
        // Both are put back before the first ASSERT, which could leave the test early and let them
        // reach later tests. The chooser also refers to locals of this one.
        SetDefaultPrinterForTesting(std::nullopt);
        SetPdfPathChooserForTesting({});
        ASSERT_EQ(boxes.boxes.size(), 1U);
        EXPECT_TRUE(boxes.boxes[0].text.startsWith(QStringLiteral("No printer is installed.")));
        EXPECT_EQ(QFileInfo(proposed).fileName(), QStringLiteral("Task A 2008-01-15.pdf"))
            << "named by the task and the day";
        // Latin-1 turns each byte into one character, so a binary PDF can be searched as text
        // without loss.
        const QString bytes = QString::fromLatin1(QByteArray::fromStdString(Text(ReadBytes(pdf))));
        EXPECT_TRUE(bytes.startsWith(QStringLiteral("%PDF-")));
        // Counts the page objects. The \b keeps "/Type /Pages", the node of the page tree, from
        // matching, so one match means one page.
        EXPECT_EQ(bytes.count(QRegularExpression(QStringLiteral("/Type\\s*/Page\\b"))), 1);
    }

    // A read-only QTextEdit blocks typing, but a format set from code would still go through, so
    // the alignment button has to respect the edit state by itself.
    TEST_F(DayWindowTest, ShouldOfferPasteOnlyWhileEditingAndChangeParagraphsOnlyThen)
    {
        OpenWithABC();
        BoxRecorder boxes;
        OnSelectedTask(15, 0, [](TDayForm& form) {
            auto* menu = In<QMenu>(form, "PopupMenu2");
            auto* paste = In<QAction>(form, "Paste1");
            // Takes the cursor anew on each call, so it sees the paragraph as it is at that
            // moment.
            const auto centred = [&form] {
                return MemoOf(form)->textCursor().blockFormat().alignment() & Qt::AlignHCenter;
            };
            // The signal alone is enough to have the entries brought up to date, with no popup on
            // screen to close again.
            emit menu->aboutToShow();
            EXPECT_FALSE(paste->isEnabled());
            QTest::mouseClick(In<QWidget>(form, "CenterAlignSB"), Qt::LeftButton);
            EXPECT_FALSE(centred()) << "read-only memo";

            Press(form, "EditBT");
            emit menu->aboutToShow();
            EXPECT_TRUE(paste->isEnabled());
            QTest::mouseClick(In<QWidget>(form, "CenterAlignSB"), Qt::LeftButton);
            EXPECT_TRUE(centred());
            EXPECT_TRUE(In<QPushButton>(form, "SaveBT")->isEnabled()) << "a change to save";
            Press(form, "SaveBT");
        });
    }

} // namespace
} // namespace tallowin::testing
