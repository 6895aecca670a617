// File > Open Calendar: the names in alphabetical order, OK enabled by a selection, the switch
// with the month kept, the default setting, and the open calendar written before the switch.
#include "core/month/CheckMarks.h"
#include "ui/calendars/CalendarTestSupport.h"

namespace tallowin::testing {
namespace {

    using OpenCalendarTest = CalendarTest;
    // Cell 8, used both to look at the month grid and as the cell number in the tick records
    // written by these tests.
    constexpr int Cell3rdSeptember2007 = 3 + 5;

    // Returns the texts from the top row down, so comparing the result checks the order as well as
    // the names.
    QStringList Shown(TOpenCalForm& dialog)
    {
        QStringList names;
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("ListBox1"));
        for (int row = 0; row < list->count(); ++row)
            names << list->item(row)->text();
        return names;
    }

    // Creates a tick file directly, without the form. Each record pairs a cell with a task's
    // number, so { 8, 9 } ticks task 9 in cell 8. The ASSERT ends this helper only; the calling
    // test goes on.
    void WriteTicks(const std::filesystem::path& file, std::vector<CheckMarkRecord> records)
    {
        ASSERT_TRUE(WriteFileWhole(file, EncodeCheckMarks(records)));
    }

    TEST_F(OpenCalendarTest, ShouldListTheNamesAlphabeticallyWithOkDisabledUntilOneIsSelected)
    {
        // Three entries that cannot be used as names: one with a slash, one of 33 characters,
        // which is one over the limit, and one with the byte 81, which stands for no character in
        // Windows-1252.
        const std::string unsafe = "Home/Office\r\n" + std::string(33, 'x') + "\r\nBad\x81Name\r\n";
        WriteNames("Work\r\ndefault\r\n" + unsafe + "Archive\r\n\xC9t\xE9\r\n");
        const std::string namesBefore = Names();
        OpenForm();
        RunCommand<TOpenCalForm>("OpenCalender1", [&](TOpenCalForm& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Open"));
            EXPECT_EQ(dialog.size(), QSize(337, 234));
            // Letter case and accents do not decide the order. Sorted by bytes, "Work" would come
            // before "default", and the name beginning with C9 would be last.
            EXPECT_EQ(Shown(dialog), QStringList({ "Archive", "default", "\u00C9t\u00E9", "Work" }))
                << "names that cannot be a file name are not offered";
            auto* ok = In<QPushButton>(dialog, "OKBT");
            EXPECT_FALSE(ok->isEnabled());
            // The disabled OK button must also stop the keyboard route, not just clicks.
            QTest::keyClick(&dialog, Qt::Key_Return);
            EXPECT_TRUE(dialog.isVisible()) << "Enter does nothing before a selection";
            auto* list = In<QListWidget>(dialog, "ListBox1");
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Down);
            EXPECT_TRUE(ok->isEnabled()) << "an arrow key selects";
            QTest::keyClick(list, Qt::Key_Escape);
            EXPECT_FALSE(dialog.isVisible()) << "Escape cancels";
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
        });
        // A second run shows that the selection made before is not carried over to the next
        // dialog.
        RunCommand<TOpenCalForm>("OpenCalender1", [&](TOpenCalForm& dialog) {
            EXPECT_FALSE(In<QPushButton>(dialog, "OKBT")->isEnabled()) << "anew each time";
            ClickName(dialog, "Work");
            EXPECT_TRUE(In<QPushButton>(dialog, "OKBT")->isEnabled()) << "a click selects";
            // "Work" is selected but not confirmed, so closing must leave "Default" open.
            dialog.close();
        });
        EXPECT_EQ(CurrentCalendar, "Default");
        EXPECT_EQ(Names(), namesBefore) << "unsafe entries stay in the file";
    }

    TEST_F(OpenCalendarTest, ShouldOpenADoubleClickedCalendarInTheSameMonthAndMakeItTheDefault)
    {
        WriteNames("Default\r\nWork\r\n");
        WriteTaskFile({ EveryDayTask("Stretch", 7) });
        WriteTaskFile({ EveryDayTask("Invoice", 8), EveryDayTask("Meeting", 9) }, "Work");
        // Ticks task 9, "Meeting", and not task 8, so the two rows of the cell can be told apart
        // below.
        WriteTicks(DataFile("Work-CK09012007.cks"), { { Cell3rdSeptember2007, 9 } });
        OpenForm();
        ShowMonthOf(2007, 9);
        RunCommand<TOpenCalForm>("OpenCalender1", [&](TOpenCalForm& dialog) {
            // Has to come before the double-click, which closes the dialog at once.
            CheckDefault(dialog);
            ClickName(dialog, "Work", true);
            EXPECT_FALSE(dialog.isVisible()) << "a double-click opens at once";
        });
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Tallowin - Work"));
        EXPECT_EQ(DefaultSetting(), QStringLiteral("Work"));
        EXPECT_EQ(Find<QLabel>("MonthYearLabel")->text(), QStringLiteral("September - 2007"));
        EXPECT_EQ(NamesOn(Cell3rdSeptember2007), QStringList({ "Invoice", "Meeting" }));
        // Row 0 is "Invoice", task 8, which has no tick in the file; row 1 is "Meeting", task 9,
        // which has one.
        EXPECT_FALSE(List(Cell3rdSeptember2007)->IsChecked(0));
        EXPECT_TRUE(List(Cell3rdSeptember2007)->IsChecked(1)) << "the ticks of the opened calendar";
    }

    TEST_F(OpenCalendarTest, ShouldOpenTheCalendarAndSayWhenItCannotBeMadeTheDefault)
    {
        WriteNames("Default\r\nWork\r\n");
        // Gives "Work" a task of its own, so the cell shows that the calendar was really loaded
        // and not just named in the title.
        WriteTaskFile({ EveryDayTask("Invoice", 8) }, "Work");
        OpenForm();
        ShowMonthOf(2007, 9);
        MakeDefaultWhereSettingsCannotBeWritten<TOpenCalForm>("OpenCalender1",
            QStringLiteral("Work"), [](TOpenCalForm& dialog) { ClickName(dialog, "Work"); });
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Tallowin - Work"));
        EXPECT_EQ(NamesOn(Cell3rdSeptember2007), QStringList({ "Invoice" }));
        EXPECT_EQ(DefaultSetting(), std::nullopt);
    }

    TEST_F(OpenCalendarTest, ShouldReadTheOpenCalendarAgainWhenChosenAndChangeNothingOnCancel)
    {
        WriteNames("Default\r\nWork\r\n");
        WriteTaskFile({ EveryDayTask("Stretch", 7) });
        OpenForm();
        ShowMonthOf(2007, 9);
        // A change held by the form, which must reach the disk even if the dialog is then closed
        // without a choice.
        ClickTickBox(Cell3rdSeptember2007, 0);
        RunCommand<TOpenCalForm>("OpenCalender1", [&](TOpenCalForm& dialog) { dialog.close(); });
        EXPECT_TRUE(std::filesystem::exists(DataFile("Default-CK09012007.cks")))
            << "the ticks are written whatever the outcome";
        EXPECT_EQ(CurrentCalendar, "Default");
        EXPECT_TRUE(List(Cell3rdSeptember2007)->IsChecked(0));

        // Choosing the calendar that is already open is a valid choice. Its tick survives the
        // reload because it was written to the file beforehand.
        OpenCalendar("Default");
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Tallowin - Default"));
        EXPECT_EQ(NamesOn(Cell3rdSeptember2007), QStringList({ "Stretch" }));
        EXPECT_TRUE(List(Cell3rdSeptember2007)->IsChecked(0)) << "read back from its file";
        EXPECT_EQ(DefaultSetting(), std::nullopt);
    }

    TEST_F(OpenCalendarTest, ShouldKeepAPriorityMoveAcrossASwitch)
    {
        WriteNames("Default\r\nWork\r\n");
        WriteTaskFile({ EveryDayTask("First", 7), EveryDayTask("Second", 8) });
        OpenForm();
        ShowMonthOf(2007, 9);
        // The day window's priority move: in memory only, the task file is not written.
        ASSERT_TRUE(MoveTaskBeside(7, 8, true));

        // Leaving "Default" has to save the new order. The file written above still holds "First"
        // before "Second", so without that save the return would bring the old order back.
        OpenCalendar("Work");
        OpenCalendar("Default");
        EXPECT_EQ(NamesOn(Cell3rdSeptember2007), QStringList({ "Second", "First" }));
    }

    // A workspace where nothing can be written (a read-only mount, a full disk): calendars
    // that were only read are left without writing anything, so the user can read them all.
    TEST_F(OpenCalendarTest, ShouldMoveBetweenCalendarsWhereNothingCanBeWritten)
    {
        WriteNames("Default\r\nWork\r\n");
        WriteTaskFile({ EveryDayTask("Stretch", 7) });
        WriteTaskFile({ EveryDayTask("Invoice", 8) }, "Work");
        WriteTicks(DataFile("Work-CK09012007.cks"), { { Cell3rdSeptember2007, 8 } });
        // Taken before the form opens, to show at the end that no file was added or removed.
        const auto before = DataFiles();
        const auto defaultTasks = ReadBytes(DataFile("Default-tasks.tsk"));
        OpenForm();
        ShowMonthOf(2007, 9);
        BoxRecorder boxes({ MessageResult::No });
        // Set after the form has opened; from here until the form is closed, writes fail.
        SetWriteFailureAfterForTesting(0);

        OpenCalendar("Work");
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Tallowin - Work"));
        EXPECT_EQ(NamesOn(Cell3rdSeptember2007), QStringList({ "Invoice" }));
        EXPECT_TRUE(List(Cell3rdSeptember2007)->IsChecked(0));
        OpenCalendar("Default");
        EXPECT_EQ(NamesOn(Cell3rdSeptember2007), QStringList({ "Stretch" }));
        // The message after << is evaluated only if the check fails, so index 0 is not read from
        // an empty list.
        EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text.toStdString();
        RunCommand<TNewCalForm>("NewCalender1", [](TNewCalForm& dialog) { dialog.reject(); });
        for (const auto& box : boxes.boxes) // the dialog's own names file may not be written
            EXPECT_FALSE(box.text.contains(QStringLiteral("tasks"))) << box.text.toStdString();
        // Drops a possible box about the names file, so the count below starts from zero.
        boxes.boxes.clear();

        // A calendar that was changed is still kept open while it cannot be saved.
        AppendTask(EveryDayTask("Added", 9));
        {
            const auto noDialog = ModalDriver<TOpenCalForm>::None();
            Choose("OpenCalender1");
        }
        // The tasks are saved before the dialog appears. As that fails, the box is shown in place
        // of the dialog and the changed calendar stays open.
        ASSERT_EQ(boxes.boxes.size(), 1U);
        EXPECT_TRUE(boxes.boxes[0].text.startsWith(
            QStringLiteral("The tasks of this calendar could not be saved")));
        EXPECT_EQ(CurrentCalendar, "Default");

        // Takes the added task out again, which makes the tasks equal to those on disk and leaves
        // nothing to save on closing.
        RemoveTask(FindTask(9));
        ASSERT_TRUE(CloseForm());
        // Lifted after CloseForm on purpose: had closing tried to write the tasks, the failure
        // would have shown as a second box.
        SetWriteFailureAfterForTesting(std::nullopt);
        EXPECT_EQ(boxes.boxes.size(), 1U) << "nothing else to save on closing";
        EXPECT_EQ(DataFiles(), before);
        EXPECT_EQ(ReadBytes(DataFile("Default-tasks.tsk")), defaultTasks);
    }

    TEST_F(OpenCalendarTest, ShouldNeverWriteATaskFileThatCouldNotBeRead)
    {
        WriteNames("Default\r\nWork\r\n");
        // Too large to be loaded: the calendar opens empty, and saving it would delete the file.
        const auto tooLarge = (MaxTaskFileRecords + 1) * TaskRecordSize;
        // resize_file needs an existing file, so one byte is written first and the file is then
        // extended to one record more than the limit.
        WriteBytes(DataFile("Default-tasks.tsk"), { 'x' });
        std::filesystem::resize_file(DataFile("Default-tasks.tsk"), tooLarge);
        BoxRecorder boxes;
        OpenForm();
        ASSERT_TRUE(form->TaskFileRefused());
        OpenCalendar("Work");
        // The refusal belongs to the calendar that is open: it ends with the switch to "Work" and
        // returns when "Default" is read again.
        EXPECT_FALSE(form->TaskFileRefused());
        OpenCalendar("Default");
        EXPECT_TRUE(form->TaskFileRefused());
        // The size is unchanged after leaving the calendar and coming back, so the empty view was
        // not saved over the file.
        EXPECT_EQ(std::filesystem::file_size(DataFile("Default-tasks.tsk")), tooLarge);
    }

} // namespace
} // namespace tallowin::testing
