// Each calendar keeps its own Undo history while the program runs: switching back to a calendar
// finds what was done on it, and a deleted calendar's history goes with it.
#include "ui/calendars/CalendarTestSupport.h"

#include <QTemporaryDir>
#include <cerrno>

namespace tallowin::testing {
namespace {

    constexpr int Cell3rdSeptember2007 = 3 + 5; // September 2007 begins on a Saturday

    class CalendarHistoryTest : public CalendarTest {
    protected:
        // The desktop's trash, where Delete Calendar puts the files, in a folder of the test's.
        CalendarHistoryTest()
            : oldHome_(qgetenv("HOME"))
        {
            qputenv("HOME", home_.path().toLocal8Bit());
        }
        ~CalendarHistoryTest() override { qputenv("HOME", oldHome_); }

        void OpenDefaultAndWork()
        {
            WriteNames("Default\r\nWork\r\n");
            WriteTaskFile({ EveryDayTask("Stretch", 7) });
            WriteTaskFile({ EveryDayTask("Invoice", 8) }, "Work");
            OpenForm();
            ShowMonthOf(2007, 9);
        }
        QAction* Undo() const { return Find<QAction>("Undo1"); }
        QAction* Redo() const { return Find<QAction>("Redo1"); }

    private:
        QTemporaryDir home_;
        QByteArray oldHome_;
    };

    TEST_F(CalendarHistoryTest, ShouldFindEachCalendarsHistoryAgainOnSwitchingBack)
    {
        OpenDefaultAndWork();
        BoxRecorder boxes;
        ClickTickBox(Cell3rdSeptember2007, 0);
        EXPECT_EQ(Undo()->text(), "&Undo Tick 'Stretch'");

        OpenCalendar("Work");
        EXPECT_FALSE(Undo()->isEnabled()) << "nothing was done on Work";
        EXPECT_EQ(Undo()->text(), "&Undo");
        ClickTickBox(Cell3rdSeptember2007, 0);
        EXPECT_EQ(Undo()->text(), "&Undo Tick 'Invoice'");

        OpenCalendar("Default");
        EXPECT_EQ(Undo()->text(), "&Undo Tick 'Stretch'");
        Undo()->trigger();
        EXPECT_FALSE(List(Cell3rdSeptember2007)->IsChecked(0));
        EXPECT_FALSE(std::filesystem::exists(DataFile("Default-CK09012007.cks")));
        EXPECT_TRUE(std::filesystem::exists(DataFile("Work-CK09012007.cks")))
            << "Work's tick is Work's";
        EXPECT_EQ(Redo()->text(), "&Redo Tick 'Stretch'");

        OpenCalendar("Work");
        EXPECT_EQ(Undo()->text(), "&Undo Tick 'Invoice'");
        EXPECT_FALSE(Redo()->isEnabled());
        Undo()->trigger();
        EXPECT_FALSE(std::filesystem::exists(DataFile("Work-CK09012007.cks")));
        EXPECT_TRUE(boxes.boxes.empty());
    }

    // Back on a calendar whose task file cannot be read any more, nothing of it is taken back:
    // an undo would write the file over what could not be read.
    TEST_F(CalendarHistoryTest, ShouldTakeNothingBackInACalendarWhoseTaskFileCannotBeRead)
    {
        OpenDefaultAndWork();
        BoxRecorder boxes;
        ClickTickBox(Cell3rdSeptember2007, 0);
        OpenCalendar("Work");
        SetReadFailureForTesting(DataFile("Default-tasks.tsk"), EIO);
        OpenCalendar("Default");
        SetReadFailureForTesting({}, 0);
        ASSERT_TRUE(form->TaskFileRefused());
        EXPECT_EQ(Undo()->text(), "&Undo Tick 'Stretch'") << "kept for the next start of it";
        EXPECT_FALSE(Undo()->isEnabled());

        OpenCalendar("Work");
        OpenCalendar("Default");
        EXPECT_TRUE(Undo()->isEnabled()) << "readable again";
    }

    // A calendar made later under the deleted one's name is another calendar: nothing of the
    // deleted one can be taken back or done again in it.
    TEST_F(CalendarHistoryTest, ShouldDropADeletedCalendarsHistory)
    {
        OpenDefaultAndWork();
        ClickTickBox(Cell3rdSeptember2007, 0);
        OpenCalendar("Work");
        ClickTickBox(Cell3rdSeptember2007, 0);
        {
            BoxRecorder yes({ MessageResult::Yes });
            RunCommand<TOpenCalForm>("DeleteCalender1", [this](TOpenCalForm& dialog) {
                ClickName(dialog, "Default");
                ClickOk(dialog);
            });
        }
        EXPECT_EQ(Undo()->text(), "&Undo Tick 'Stretch'") << "Default's history stays";

        WriteNames("Default\r\nWork\r\n");
        WriteTaskFile({ EveryDayTask("Invoice", 8) }, "Work");
        OpenCalendar("Work");
        EXPECT_FALSE(Undo()->isEnabled());
        EXPECT_FALSE(Redo()->isEnabled());
    }

} // namespace
} // namespace tallowin::testing
