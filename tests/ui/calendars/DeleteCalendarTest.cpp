// File > Delete Calendar: the confirmation, exactly the calendar's files deleted, the default
// setting reset on an exact match, the names line removed (but never "Default"'s), and the next
// calendar chosen in the Open dialog or "Default".
#include "support/ImmutableFile.h"
#include "ui/calendars/CalendarTestSupport.h"

#include <QStandardPaths>
#include <QTemporaryDir>

namespace tallowin::testing {
namespace {

    // The home of the desktop's trash is a folder of the test's own.
    class DeleteCalendarTest : public CalendarTest {
    protected:
        // Both members are initialised before the body runs, so the old HOME is read before it is
        // replaced. Without the replacement, each deletion here would fill the trash of whoever
        // runs the tests.
        DeleteCalendarTest()
            : oldHome_(qgetenv("HOME"))
        {
            qputenv("HOME", home_.path().toLocal8Bit());
        }
        // A destructor's body runs before its members are destroyed, so HOME points back to the
        // old folder before home_ removes the temporary one.
        ~DeleteCalendarTest() override { qputenv("HOME", oldHome_); }

        // Where the trash keeps a file, and what it knows of where the file was.
        static std::filesystem::path Trash()
        {
            // Qt derives this location from the environment, on Linux from HOME when XDG_DATA_HOME
            // is not set, so the path is worked out on each call, after the constructor has
            // changed HOME, and not kept in a constant.
            return std::filesystem::path(
                       QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                           .toStdString())
                / "Trash";
        }

    private:
        QTemporaryDir home_;
        QByteArray oldHome_;
    };
    // 1 September 2007, a Saturday, falls in cell 6, so a day of that month is in the cell
    // numbered day + 5, and the 3rd is in cell 8. October 2007 begins on a Monday in cell 1, where
    // day and cell number agree.
    constexpr int Cell3rdSeptember2007 = 3 + 5;

    // Kept in byte order ('1' before 'C' before 't'), the order FilesOf sorts in, because a test
    // below picks these names by index to build its expected listing.
    const std::vector<std::string> WorkFiles { "Work-1187000001", "Work-CK09012007.cks",
        "Work-tasks.tsk" };
    // Names chosen to catch a deletion that matches too loosely: "Workshop-..." begins with
    // "Work", and "Work-Home-..." begins even with "Work-", the prefix of Work's own files.
    const std::vector<std::string> NeighbourFiles { "Work-Home-1187000003",
        "Work-Home-CK09012007.cks", "Work-Home-tasks.tsk", "Workshop-1187000002",
        "Workshop-CK09012007.cks", "Workshop-tasks.tsk" };

    class DeleteWorkTest : public DeleteCalendarTest {
    protected:
        // Work, Workshop and Work-Home, each with a task, its memo and a month of ticks; Work
        // opens at start, in September 2007.
        void OpenWork(std::string_view names = "Default\r\nWork\r\nWorkshop\r\nWork-Home\r\n")
        {
            WriteNames(names);
            // The memos and tick files need only exist, so one byte does. The .tsk names are
            // skipped because WriteTaskFile makes those below with real tasks.
            for (const std::string& name : WorkFiles)
                if (!name.ends_with(".tsk"))
                    WriteBytes(DataFile(name), { 'x' });
            for (const std::string& name : NeighbourFiles)
                if (!name.ends_with(".tsk"))
                    WriteBytes(DataFile(name), { 'x' });
            // The task's id is the number in its memo's file name: 1187000001 belongs to
            // Work-1187000001. The neighbours' ids pair up in the same way.
            WriteTaskFile({ EveryDayTask("Invoice", 1187000001) }, "Work");
            WriteTaskFile({ EveryDayTask("Lathe", 1187000002) }, "Workshop");
            WriteTaskFile({ EveryDayTask("Garden", 1187000003) }, "Work-Home");
            // With no calendar named, the file is Default's. Its task shows later that the program
            // really fell back on Default and loaded it.
            WriteTaskFile({ EveryDayTask("Stretch", 7) });
            // Must come before OpenForm, since the setting decides which calendar opens at start.
            SetDefaultCalendarSetting(QStringLiteral("Work"));
            OpenForm();
            ShowMonthOf(2007, 9);
        }
        // Deletes the open calendar, answering Yes, then acts in the Open dialog.
        void DeleteAnd(std::function<void(TOpenCalForm&)> inOpenDialog)
        {
            // The recorder has to exist before the command runs, because the confirmation comes up
            // ahead of the Open dialog and is answered from this list.
            BoxRecorder yes({ MessageResult::Yes });
            RunCommand<TOpenCalForm>("DeleteCalender1", std::move(inOpenDialog));
            // One box means the question alone: a warning about files, names or settings would
            // raise the count. A failed ASSERT here leaves just this helper, and the calling test
            // goes on.
            ASSERT_EQ(yes.boxes.size(), 1U);
        }
    };

    TEST_F(DeleteWorkTest, ShouldAskFirstAndChangeNothingOnNo)
    {
        OpenWork();
        BoxRecorder no({ MessageResult::No });
        // Choose is used instead of RunCommand because no Open dialog is expected after a No.
        Choose("DeleteCalender1");
        ASSERT_EQ(no.boxes.size(), 1U);
        EXPECT_EQ(no.boxes[0].text,
            QStringLiteral("Are you sure you want to delete the current Calendar?\nWork"));
        EXPECT_EQ(no.boxes[0].caption, QStringLiteral("Delete"));
        EXPECT_EQ(no.boxes[0].icon, MessageIcon::None);
        EXPECT_EQ(no.boxes[0].buttons, MessageButtons::YesNo);
        EXPECT_EQ(no.boxes[0].owner, form.get());
        // The neighbour's three files sort between Work's second and third, as 'H' lies between
        // 'C' and 't'. The full listing shows that nothing was removed and nothing added.
        EXPECT_EQ(FilesOf("Work-"),
            (std::vector<std::string> { WorkFiles[0], WorkFiles[1], "Work-Home-1187000003",
                "Work-Home-CK09012007.cks", "Work-Home-tasks.tsk", WorkFiles[2] }));
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Tallowin - Work"));
        EXPECT_EQ(DefaultSetting(), QStringLiteral("Work"));
    }

    TEST_F(DeleteWorkTest, ShouldDeleteOnlyItsOwnFilesAndOpenDefaultOnCancel)
    {
        OpenWork("Work\r\nWorkshop\r\nWork-Home\r\n"); // "Default" not listed
        // Two near misses: a folder named like a memo of Work, and a file whose name holds Work's
        // task file name after a full stop. Neither is a file of the calendar, so both must
        // survive.
        std::filesystem::create_directory(DataFile("Work-1187000009"));
        WriteBytes(DataFile(".Work-tasks.tsk"), { 'x' });
        QStringList offered;
        // The list is read while the dialog is open, which shows that Work's line is already gone
        // by then. Closing without a choice is the cancel that leads to Default.
        DeleteAnd([&](TOpenCalForm& dialog) {
            auto* list = In<QListWidget>(dialog, "ListBox1");
            for (int row = 0; row < list->count(); ++row)
                offered << list->item(row)->text();
            dialog.close();
        });
        // The dialog sorts the names: the file has Workshop first, but '-' comes before 's'.
        // "Default" is not offered, as this names file does not list it.
        EXPECT_EQ(offered, QStringList({ "Work-Home", "Workshop" }));
        EXPECT_EQ(Names(), "Workshop\r\nWork-Home\r\n");
        for (const std::string& name : WorkFiles)
            EXPECT_FALSE(std::filesystem::exists(DataFile(name))) << name;
        for (const std::string& name : NeighbourFiles)
            EXPECT_TRUE(std::filesystem::exists(DataFile(name))) << name;
        EXPECT_TRUE(std::filesystem::is_directory(DataFile("Work-1187000009")));
        EXPECT_TRUE(std::filesystem::exists(DataFile(".Work-tasks.tsk")));
        // The setting held exactly "Work", so it was reset. Cancelling the dialog does not undo
        // that.
        EXPECT_EQ(DefaultSetting(), QStringLiteral("Default"));
        EXPECT_EQ(CurrentCalendar, "Default");
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Tallowin - Default"));
        // The month on display outlives the change of calendar: September 2007 is still shown, now
        // with Default's task in it.
        EXPECT_EQ(Find<QLabel>("MonthYearLabel")->text(), QStringLiteral("September - 2007"));
        EXPECT_EQ(NamesOn(Cell3rdSeptember2007), QStringList({ "Stretch" }));

        // Closing is when data still held in memory could be saved, so the files are checked a
        // second time afterwards.
        ASSERT_TRUE(CloseForm());
        for (const std::string& name : WorkFiles)
            EXPECT_FALSE(std::filesystem::exists(DataFile(name))) << name << " written back";
    }

    // Ticks that could not be written stay in memory to be written later; once their calendar
    // is deleted, nothing may bring its file back.
    TEST_F(DeleteWorkTest, ShouldForgetTicksKeptFromAFailedWriteSoClosingWritesNoneOfThem)
    {
        OpenWork();
        // OpenWork makes a tick file for September but none for October, so an October file found
        // at the end could only come from the tick made here.
        ShowMonthOf(2007, 10);
        {
            BoxRecorder told;
            // With 0 the very first write fails. The failure stays on for both the tick and the
            // move to the next month, then nullopt ends it so that the deletion and the closing
            // can write normally.
            SetWriteFailureAfterForTesting(0);
            ClickTickBox(3, 0); // 3 October 2007, a Wednesday
            Click(Find<QPushButton>("MonthNextBT"));
            SetWriteFailureAfterForTesting(std::nullopt);
            ASSERT_EQ(told.boxes.size(), 1U) << "the failed write of October's ticks";
        }
        // The recorder above has gone out of scope, so the box counted in DeleteAnd is the
        // confirmation and not the failed write.
        DeleteAnd([](TOpenCalForm& dialog) { dialog.close(); });
        // Writing works again by now, so ticks still held for Work would reach the disk here and
        // bring back Work-CK10012007.cks.
        ASSERT_TRUE(CloseForm());
        EXPECT_FALSE(std::filesystem::exists(DataFile("Work-CK10012007.cks")));
    }

    TEST_F(DeleteWorkTest, ShouldOpenTheChosenCalendarAndMakeItTheDefault)
    {
        OpenWork();
        DeleteAnd([&](TOpenCalForm& dialog) {
            ClickName(dialog, "Workshop");
            CheckDefault(dialog);
            ClickOk(dialog);
        });
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Tallowin - Workshop"));
        EXPECT_EQ(DefaultSetting(), QStringLiteral("Workshop"));
        // "Lathe" is in Workshop's task file alone, so this proves that its tasks were loaded and
        // not just its name put in the title.
        EXPECT_EQ(NamesOn(Cell3rdSeptember2007), QStringList({ "Lathe" }));
        EXPECT_EQ(Names(), "Default\r\nWorkshop\r\nWork-Home\r\n");
    }

    TEST_F(DeleteWorkTest, ShouldResetTheDefaultOnlyWhenTheSettingNamesItExactly)
    {
        // One value differs from "Work" in letter case and the other merely begins with it. A
        // comparison that ignores case or looks at the prefix would reset one of them to
        // "Default".
        for (const QString& setting : { QStringLiteral("work"), QStringLiteral("Workshop") }) {
            OpenWork();
            // Set after OpenWork, which needs the setting to be "Work" to open that calendar. The
            // deletion then finds the other value.
            SetDefaultCalendarSetting(setting);
            DeleteAnd([](TOpenCalForm& dialog) { dialog.close(); });
            EXPECT_EQ(DefaultSetting(), setting);
            ASSERT_TRUE(CloseForm());
            // The next round opens a new main window on files that OpenWork writes afresh, so this
            // one has to go first.
            form.reset();
        }
    }

    TEST_F(DeleteWorkTest, ShouldSayWhenTheDefaultCannotBeResetAndCompleteTheDeletion)
    {
        OpenWork();
        const std::filesystem::path settings = Folder() / "config" / "Orvane" / "Tallowin.conf";
        // The order matters: the file must exist before it can be made immutable, and must already
        // hold "Work" by then, or the deletion would have no setting to reset. The window was
        // opened earlier, under the previous settings location.
        std::filesystem::create_directories(settings.parent_path());
        WriteBytes(settings, { '[', 'G', 'e', 'n', 'e', 'r', 'a', 'l', ']', '\n' });
        const SettingsLocation location(Folder() / "config");
        SetDefaultCalendarSetting(QStringLiteral("Work"));
        ImmutableFile unchangeable(settings);
        if (!unchangeable.Set())
            GTEST_SKIP() << "this file system cannot make a file immutable";
        BoxRecorder boxes({ MessageResult::Yes });
        RunCommand<TOpenCalForm>("DeleteCalender1", [](TOpenCalForm& dialog) { dialog.close(); });

        // The question, then the warning. The warning does not stop the deletion: the files, the
        // names line and the switch to Default are checked below as in a normal run.
        ASSERT_EQ(boxes.boxes.size(), 2U);
        EXPECT_EQ(boxes.boxes[1].text,
            NotMadeDefault("Default", settings, QStringLiteral("Operation not permitted")));
        EXPECT_EQ(boxes.boxes[1].owner, form.get());
        for (const std::string& name : WorkFiles)
            EXPECT_FALSE(std::filesystem::exists(DataFile(name))) << name;
        EXPECT_EQ(Names(), "Default\r\nWorkshop\r\nWork-Home\r\n");
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Tallowin - Default"));
    }

    TEST_F(DeleteWorkTest, ShouldSayWhichFilesCouldNotBeDeletedAndCompleteTheDeletion)
    {
        OpenWork();
        // An immutable file can be neither renamed nor unlinked, so the memo defeats both the move
        // to the trash and the deletion for good, while Work's other files can still go.
        ImmutableFile memo(DataFile("Work-1187000001"));
        if (!memo.Set())
            GTEST_SKIP() << "this file system cannot make a file immutable";
        // Yes to the deletion, and Yes to deleting for good what the trash cannot take.
        BoxRecorder boxes({ MessageResult::Yes, MessageResult::Yes });
        RunCommand<TOpenCalForm>("DeleteCalender1", [](TOpenCalForm& dialog) { dialog.close(); });

        // Three boxes in order: the confirmation, the offer to delete what the trash refused, and
        // the warning about what is left even so.
        ASSERT_EQ(boxes.boxes.size(), 3U);
        const QString memoPath = QString::fromStdString(DataFile("Work-1187000001").string());
        // Only the beginning and the end of the text are compared, because what stands between
        // them after "cannot take it" is not fixed by this test.
        EXPECT_TRUE(boxes.boxes[1].text.startsWith(
            QStringLiteral("Not all files of the calendar \"Work\" could be moved to the "
                           "trash:\n%1: the trash cannot take it")
                .arg(memoPath)))
            << boxes.boxes[1].text.toStdString();
        EXPECT_TRUE(boxes.boxes[1].text.endsWith("\n\nDelete them for good?"));
        EXPECT_EQ(boxes.boxes[1].buttons, MessageButtons::YesNo);
        EXPECT_EQ(boxes.boxes[2].text,
            QStringLiteral("The calendar \"Work\" is deleted, but not all of its files: a new "
                           "calendar of that name would find those left.\n%1: Operation not "
                           "permitted")
                .arg(memoPath));
        EXPECT_EQ(boxes.boxes[2].caption, QStringLiteral("Delete"));
        EXPECT_EQ(boxes.boxes[2].icon, MessageIcon::Warning);
        EXPECT_EQ(boxes.boxes[2].owner, form.get());
        // The prefix "Work-1" picks out Work's memo and leaves out the Work-Home files, so the one
        // file expected is the immutable one.
        EXPECT_EQ(FilesOf("Work-1"), std::vector<std::string> { "Work-1187000001" });
        EXPECT_FALSE(std::filesystem::exists(DataFile("Work-tasks.tsk")));
        EXPECT_EQ(Names(), "Default\r\nWorkshop\r\nWork-Home\r\n");
        EXPECT_EQ(DefaultSetting(), QStringLiteral("Default"));
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Tallowin - Default"));
    }

    TEST_F(DeleteWorkTest, ShouldMoveTheFilesToTheTrashFromWhereTheUserCanRestoreThem)
    {
        OpenWork();
        // Read before the deletion, to compare with the copy in the trash byte for byte.
        const std::vector<unsigned char> tasks = ReadBytes(DataFile("Work-tasks.tsk"));
        DeleteAnd([](TOpenCalForm& dialog) { dialog.close(); });
        for (const std::string& name : WorkFiles) {
            EXPECT_FALSE(std::filesystem::exists(DataFile(name))) << name;
            // A trash folder keeps the file itself under "files" and a note of the same name plus
            // ".trashinfo" under "info". The note's Path line tells a file manager where to
            // restore the file to.
            EXPECT_TRUE(std::filesystem::is_regular_file(Trash() / "files" / name)) << name;
            const std::vector<unsigned char> info
                = ReadBytes(Trash() / "info" / (name + ".trashinfo"));
            EXPECT_NE(std::string(info.begin(), info.end()).find("Path=" + DataFile(name).string()),
                std::string::npos)
                << name;
        }
        EXPECT_EQ(ReadBytes(Trash() / "files" / "Work-tasks.tsk"), tasks);
        for (const std::string& name : NeighbourFiles)
            EXPECT_TRUE(std::filesystem::exists(DataFile(name))) << name;
    }

    // Where the system has no trash, the files are deleted for good only if the user says so.
    TEST_F(DeleteWorkTest, ShouldAskBeforeDeletingForGoodWhenThereIsNoTrash)
    {
        for (const MessageResult answer : { MessageResult::No, MessageResult::Yes }) {
            OpenWork();
            // The data folder that would hold the trash is replaced by a regular file, so no
            // folder can be created below it. In the second round remove_all clears away the file
            // left by the first.
            std::filesystem::remove_all(Trash().parent_path());
            std::filesystem::create_directories(Trash().parent_path().parent_path());
            WriteBytes(Trash().parent_path(), { 'x' }); // no folder can be made for the trash
            BoxRecorder boxes({ MessageResult::Yes, answer });
            RunCommand<TOpenCalForm>(
                "DeleteCalender1", [](TOpenCalForm& dialog) { dialog.close(); });
            // At least two, since the total depends on the answer and is checked below. The guard
            // protects the access to boxes[1].
            ASSERT_GE(boxes.boxes.size(), 2U);
            EXPECT_TRUE(boxes.boxes[1].text.contains("there is no trash folder"))
                << boxes.boxes[1].text.toStdString();
            // One comparison serves both rounds: after No each file must still exist, after Yes
            // each must be gone.
            for (const std::string& name : WorkFiles)
                EXPECT_EQ(std::filesystem::exists(DataFile(name)), answer == MessageResult::No)
                    << name;
            // After No a third box names the files that were left. After Yes nothing is left to
            // report. The calendar's line is removed from the names file in both rounds.
            EXPECT_EQ(boxes.boxes.size(), answer == MessageResult::No ? 3U : 2U)
                << "the files kept are told as left";
            EXPECT_EQ(Names(), "Default\r\nWorkshop\r\nWork-Home\r\n");
            form.reset();
        }
    }

    TEST_F(DeleteWorkTest, ShouldCompleteWhenTheCalendarIsNotListed)
    {
        // Work opens through the setting although the list lacks it. With no line to remove, the
        // file is still written back: the blank line stays and the last line gains its \r\n.
        OpenWork("Default\r\n\r\nWorkshop"); // a blank line and no end on the last
        DeleteAnd([](TOpenCalForm& dialog) { dialog.close(); });
        EXPECT_EQ(Names(), "Default\r\n\r\nWorkshop\r\n") << "the same lines, written back";
        EXPECT_FALSE(std::filesystem::exists(DataFile("Work-tasks.tsk")));
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Tallowin - Default"));
    }

    TEST_F(DeleteWorkTest, ShouldDeleteNothingWhenTheNamesFileCannotBeChanged)
    {
        OpenWork();
        const QString names = QString::fromStdString(NamesFile().string());
        {
            // The failure covers just this one command. Being unable to rewrite the names file
            // ends the deletion before the Open dialog, hence Choose and two boxes: the question
            // and the error.
            SetWriteFailureAfterForTesting(0);
            BoxRecorder boxes({ MessageResult::Yes });
            Choose("DeleteCalender1");
            SetWriteFailureAfterForTesting(std::nullopt);
            ASSERT_EQ(boxes.boxes.size(), 2U);
            EXPECT_TRUE(boxes.boxes[1].text.startsWith(
                QStringLiteral("Cannot create file %1: ").arg(names)));
        }
        // Now the names file cannot even be read, which gives "Cannot open" where the failed write
        // gave "Cannot create". It is renamed back before the checks so that its contents can be
        // compared.
        std::filesystem::rename(NamesFile(), DataFile("names.bak"));
        {
            BoxRecorder boxes({ MessageResult::Yes });
            Choose("DeleteCalender1");
            ASSERT_EQ(boxes.boxes.size(), 2U);
            EXPECT_TRUE(
                boxes.boxes[1].text.startsWith(QStringLiteral("Cannot open file %1: ").arg(names)));
        }
        std::filesystem::rename(DataFile("names.bak"), NamesFile());
        // That the files, the setting and the open calendar are all untouched shows that the names
        // file is dealt with first. Were the files removed earlier, a failure here would leave a
        // listed calendar without its data.
        for (const std::string& name : WorkFiles)
            EXPECT_TRUE(std::filesystem::exists(DataFile(name))) << name;
        EXPECT_EQ(Names(), "Default\r\nWork\r\nWorkshop\r\nWork-Home\r\n");
        EXPECT_EQ(DefaultSetting(), QStringLiteral("Work"));
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Tallowin - Work"));
        EXPECT_EQ(NamesOn(Cell3rdSeptember2007), QStringList({ "Invoice" }));
    }

    TEST_F(DeleteCalendarTest, ShouldKeepTheFilesAndLineOfANameInOtherLetterCase)
    {
        // Two names that differ only in letter case need a file system that tells them apart. On
        // another, the second task file would overwrite the first.
        WriteNames("Default\r\nwork1\r\nWORK1\r\n");
        WriteTaskFile({ EveryDayTask("Lower", 1187000001) }, "work1");
        WriteTaskFile({ EveryDayTask("Upper", 1187000002) }, "WORK1");
        for (const char* file : { "work1-1187000001", "work1-CK09012007.cks", "WORK1-1187000002",
                 "WORK1-CK09012007.cks" })
            WriteBytes(DataFile(file), { 'x' });
        SetDefaultCalendarSetting(QStringLiteral("WORK1"));
        OpenForm();
        ShowMonthOf(2007, 9);
        BoxRecorder boxes({ MessageResult::Yes });
        RunCommand<TOpenCalForm>("DeleteCalender1", [](TOpenCalForm& dialog) { dialog.close(); });

        // The warning about the similar name comes before the confirmation, so the user knows of
        // the other calendar when answering.
        ASSERT_EQ(boxes.boxes.size(), 2U);
        EXPECT_EQ(boxes.boxes[0].text,
            QStringLiteral("The calendar list holds both \"WORK1\" and \"work1\", which differ "
                           "only in letter case. They are two calendars with files of their own: "
                           "deleting \"WORK1\" leaves the files and the entry of \"work1\" "
                           "alone."));
        EXPECT_EQ(boxes.boxes[0].icon, MessageIcon::Warning);
        EXPECT_EQ(boxes.boxes[0].buttons, MessageButtons::Ok);
        EXPECT_EQ(boxes.boxes[1].buttons, MessageButtons::YesNo) << "then the usual question";
        EXPECT_EQ(FilesOf("WORK1"), std::vector<std::string> {});
        EXPECT_EQ(FilesOf("work1"),
            (std::vector<std::string> {
                "work1-1187000001", "work1-CK09012007.cks", "work1-tasks.tsk" }));
        EXPECT_EQ(Names(), "Default\r\nwork1\r\n");
        // RowOf compares the names exactly, so this picks the remaining calendar, and its task
        // proves that it is still whole.
        OpenCalendar(QStringLiteral("work1"));
        EXPECT_EQ(NamesOn(Cell3rdSeptember2007), QStringList({ "Lower" }));
    }

    TEST_F(DeleteCalendarTest, ShouldDeleteTheFilesOfANameThatBeginsWithAFullStop)
    {
        WriteNames("Default\r\n.tallowin\r\n"); // only a hand edit lists such a name
        WriteTaskFile({ EveryDayTask("Hidden", 1187000001) }, ".tallowin");
        WriteBytes(DataFile(".tallowin-1187000001"), { 'x' });
        WriteBytes(DataFile(".tallowin-CK09012007.cks"), { 'x' });
        SetDefaultCalendarSetting(QStringLiteral(".tallowin"));
        OpenForm();
        // The lock's name begins with the calendar's name but has '.' where the calendar's own
        // files have '-'. Its presence is asserted first so that the listing below shows that the
        // deletion spared it.
        ASSERT_TRUE(std::filesystem::exists(DataFile(".tallowin.lock")));
        BoxRecorder boxes({ MessageResult::Yes });
        RunCommand<TOpenCalForm>("DeleteCalender1", [](TOpenCalForm& dialog) { dialog.close(); });
        EXPECT_EQ(boxes.boxes.size(), 1U);
        EXPECT_EQ(FilesOf(".tallowin"), std::vector<std::string> { ".tallowin.lock" })
            << "the workspace's lock stays";
        EXPECT_EQ(Names(), "Default\r\n");
    }

    TEST_F(DeleteCalendarTest, ShouldEmptyDefaultButKeepItsLine)
    {
        // The missing line end serves as a probe: a rewrite would add \r\n, as it does for a
        // calendar that is not listed, so unchanged bytes prove that the file was left alone.
        WriteNames("Work\r\nDefault"); // no end on the last line: the file is not rewritten
        WriteTaskFile({ EveryDayTask("Stretch", 7) });
        WriteBytes(DataFile("Default-7"), { 'x' });
        WriteTaskFile({ EveryDayTask("Invoice", 8) }, "Work");
        // No default setting has been written, and the program opens Default.
        OpenForm();
        ShowMonthOf(2007, 9);
        BoxRecorder yes({ MessageResult::Yes });
        QStringList offered;
        RunCommand<TOpenCalForm>("DeleteCalender1", [&](TOpenCalForm& dialog) {
            auto* list = In<QListWidget>(dialog, "ListBox1");
            for (int row = 0; row < list->count(); ++row)
                offered << list->item(row)->text();
            dialog.close();
        });
        // Unlike a deleted Work, Default is still offered, because its line stays in the names
        // file.
        EXPECT_EQ(offered, QStringList({ "Default", "Work" }));
        EXPECT_EQ(Names(), "Work\r\nDefault");
        EXPECT_EQ(FilesOf("Default"), std::vector<std::string> {});
        // There was no setting to begin with, and emptying Default must not create one.
        EXPECT_EQ(DefaultSetting(), std::nullopt);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Tallowin - Default"));
        EXPECT_TRUE(Items(Cell3rdSeptember2007).isEmpty());
        EXPECT_TRUE(std::filesystem::exists(DataFile("Work-tasks.tsk")));
    }

    TEST_F(DeleteCalendarTest, ShouldFallBackOnAnEmptyDefaultWhenTheOpenDialogCannotBeShown)
    {
        WriteTaskFile({ EveryDayTask("Stretch", 7) });
        OpenForm();
        ShowMonthOf(2007, 9);
        BoxRecorder boxes({ MessageResult::Yes }); // no names file
        // No dialog is expected, as the missing names file stops it from being shown. Default's
        // line is never removed, so its deletion goes ahead without that file, whereas Work's is
        // abandoned when the file cannot be opened.
        Choose("DeleteCalender1");
        ASSERT_EQ(boxes.boxes.size(), 2U);
        EXPECT_TRUE(boxes.boxes[1].text.startsWith(QStringLiteral("Cannot open file ")));
        // The display must be emptied along with the files. Tasks still in memory could otherwise
        // be saved on closing, which the check after CloseForm would catch.
        EXPECT_TRUE(Items(Cell3rdSeptember2007).isEmpty());
        ASSERT_TRUE(CloseForm());
        EXPECT_FALSE(std::filesystem::exists(DataFile("Default-tasks.tsk")))
            << "the deleted tasks are not written back";
    }

} // namespace
} // namespace tallowin::testing
