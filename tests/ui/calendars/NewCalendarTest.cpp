// File > New Calendar: the dialog's checks of the name, the names file written on every close,
// the default setting, and the switch to the new, empty calendar.
#include "ui/calendars/CalendarTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <sys/stat.h>

namespace tallowin::testing {
namespace {

    using NewCalendarTest = CalendarTest;
    // Day d of this month is in cell d + 5, so the 1st is cell 6 and the 3rd is cell 8. The offset
    // fits September 2007, so a test that uses the constant calls ShowMonthOf(2007, 9) first.
    constexpr int Cell3rdSeptember2007 = 3 + 5; // September 2007 begins on a Saturday

    TEST_F(NewCalendarTest, ShouldBeLaidOutAsTheNewCalenderDialog)
    {
        WriteNames("Default\r\n");
        OpenForm();
        RunCommand<TNewCalForm>("NewCalender1", [&](TNewCalForm& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("New Calender"));
            EXPECT_EQ(dialog.size(), QSize(250, 128));
            // The limit keeps longer text out of the box, since QLineEdit cuts both typed and set
            // text at maxLength. That is why the refused names below include one that is too short
            // but none that is too long.
            EXPECT_EQ(In<QLineEdit>(dialog, "NameEB")->maxLength(), 32);
            EXPECT_EQ(In<QLabel>(dialog, "Label1")->text(),
                QStringLiteral(
                    "Type a name between 5 and 32 characters in length for the new calendar."));
            EXPECT_FALSE(In<QCheckBox>(dialog, "DefaultCK")->isChecked());
            EXPECT_EQ(In<QCheckBox>(dialog, "DefaultCK")->text(),
                QStringLiteral("Set as default Calendar"));
            // Being the default button lets Return confirm the dialog from the edit box, which a
            // later test relies on.
            EXPECT_TRUE(In<QPushButton>(dialog, "OKBT")->isDefault());
            EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
            // The key goes to the edit box, as it would for a user who is typing. QLineEdit does
            // not consume Escape, so it travels up to the dialog, which rejects itself.
            QTest::keyClick(In<QLineEdit>(dialog, "NameEB"), Qt::Key_Escape);
            EXPECT_FALSE(dialog.isVisible()) << "Escape cancels";
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
        });
    }

    // One row of the table of refused names: what is typed and what the dialog must then show. The
    // icon differs by reason: Warning for a name that breaks a rule, Stop for one that is already
    // listed.
    struct RefusedName {
        QString typed;
        QString shownAfter; // the edit box after OK: the name trimmed
        QString message;
        MessageIcon icon;
    };

    // All cases run in one dialog, which works because a refusal leaves it open. Each round
    // replaces the text and clicks OK again, so the test also shows that one refusal does not
    // spoil the next attempt.
    TEST_F(NewCalendarTest, ShouldRefuseNamesWithTheirMessageAndKeepTheDialogOpen)
    {
        const QString tooShort = QStringLiteral("Name must be at least 5 characters in length.");
        const QString special = QStringLiteral(
            "Name must not contain special characters such as \\ / ? * ~ or begin with (.)");
        const QString exists = QStringLiteral("A Calendar with that name already exists.");
        const RefusedName cases[] = {
            { "Home", "Home", tooShort, MessageIcon::Warning },
            { "   ab   ", "ab", tooShort, MessageIcon::Warning },
            { ".hidden", ".hidden", special, MessageIcon::Warning },
            { "Home/Office", "Home/Office", special, MessageIcon::Warning },
            { "Home\\Office", "Home\\Office", special, MessageIcon::Warning },
            { "Home?Office", "Home?Office", special, MessageIcon::Warning },
            { "Home*Office", "Home*Office", special, MessageIcon::Warning },
            { "Home~Office", "Home~Office", special, MessageIcon::Warning },
            { "DEFAULT", "DEFAULT", exists, MessageIcon::Stop },
            { "default", "default", exists, MessageIcon::Stop },
            { " Work ", "Work", tooShort, MessageIcon::Warning },
            { "Caf\u00E9 \u65E5\u672C", "Caf\u00E9 \u65E5\u672C",
                "Name must contain only Western European characters (those of the "
                "Windows-1252 character set).",
                MessageIcon::Warning },
        };
        // An entry holding a control code, listed before they were refused: kept as it is.
        const std::string listed = "Default\r\nProjects\r\nOld\x01-Entry\r\n";
        // In the literal, the hyphen after \x01 ends the escape. A hex digit there, such as the E
        // of Entry, would be taken as part of the number.
        WriteNames(listed);
        OpenForm();
        BoxRecorder boxes;
        RunCommand<TNewCalForm>("NewCalender1", [&](TNewCalForm& dialog) {
            auto* name = In<QLineEdit>(dialog, "NameEB");
            for (const RefusedName& c : cases) {
                // Emptied for each case, so that a size of one means exactly one box for this name
                // and index 0 is its box.
                boxes.boxes.clear();
                name->setText(c.typed);
                ClickOk(dialog);
                // Guards the index below. A failed ASSERT leaves just this lambda, so the checks
                // after RunCommand still run.
                ASSERT_EQ(boxes.boxes.size(), 1U) << c.typed.toStdString();
                EXPECT_EQ(boxes.boxes[0].text, c.message) << c.typed.toStdString();
                EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("Warning"));
                EXPECT_EQ(boxes.boxes[0].icon, c.icon) << c.typed.toStdString();
                EXPECT_EQ(boxes.boxes[0].owner, &dialog);
                // The trimmed text is put back into the box even though the name was refused: "
                // ab   " becomes "ab".
                EXPECT_EQ(name->text(), c.shownAfter);
                EXPECT_TRUE(dialog.isVisible());
            }
            // A tab or a line end pasted into the name.
            for (const QString& pasted :
                { QStringLiteral("Home\tOffice"), QStringLiteral("Home\nOffice") }) {
                boxes.boxes.clear();
                // paste() inserts at the cursor, so without this the pasted text would be added to
                // the name left from the previous case.
                name->clear();
                QGuiApplication::clipboard()->setText(pasted);
                name->paste();
                // If the box had changed the tab or line end itself, OK would be given a harmless
                // name and the check below would prove nothing.
                ASSERT_EQ(name->text(), pasted) << "the box keeps what was pasted";
                ClickOk(dialog);
                ASSERT_EQ(boxes.boxes.size(), 1U) << pasted.toStdString();
                // Control codes share the message for special characters, although its text does
                // not list them.
                EXPECT_EQ(boxes.boxes[0].text, special);
            }
            In<QPushButton>(dialog, "CancelBT")->click();
        });
        // After all the refusals and a Cancel, the open calendar is the same and the file has the
        // same bytes, including the entry with the control code.
        EXPECT_EQ(CurrentCalendar, "Default");
        EXPECT_EQ(Names(), listed);
    }

    // Each case gets a fresh names file and a fresh form, so the expected file is always "Default"
    // followed by the one new name.
    TEST_F(NewCalendarTest, ShouldAcceptNamesAndStoreThemTrimmed)
    {
        struct Case {
            QString typed;
            // The bytes expected in the names file, in Windows-1252, one byte for each character.
            std::string stored;
        };
        for (const Case& c : { Case { "Homes", "Homes" }, Case { "a.b.c", "a.b.c" },
                 Case { "   Home  Office \t", "Home  Office" },
                 Case { "Caf\u00E9 \u20AC", "Caf\xE9 \x80" } }) {
            WriteNames("Default\r\n");
            OpenForm();
            RunCommand<TNewCalForm>("NewCalender1", [&](TNewCalForm& dialog) {
                In<QLineEdit>(dialog, "NameEB")->setText(c.typed);
                ClickOk(dialog);
                EXPECT_FALSE(dialog.isVisible());
            });
            EXPECT_EQ(CurrentCalendar, c.stored);
            EXPECT_EQ(Names(), "Default\r\n" + c.stored + "\r\n");
            ASSERT_TRUE(CloseForm());
            // The form is destroyed as well as closed, so the next round starts with a new one.
            form.reset();
        }
    }

    TEST_F(NewCalendarTest, ShouldSwitchToTheNewEmptyCalendarInTheSameMonthAndMakeItTheDefault)
    {
        // A blank line and a last line without an end are both in the file on purpose, to show
        // what adding a name does to them.
        WriteNames("Default\r\n\r\nWork");
        WriteTaskFile({ EveryDayTask("Stretch", 7) });
        OpenForm();
        ShowMonthOf(2007, 9);
        // Leaves a tick that is not yet on disk, so the switch has something to save.
        ClickTickBox(Cell3rdSeptember2007, 0);
        bool ticksSavedFirst = false;
        RunCommand<TNewCalForm>("NewCalender1", [&](TNewCalForm& dialog) {
            // Looked up while the dialog is still open, since after the switch it could no longer
            // be told whether the ticks were written before the dialog or on leaving the calendar.
            ticksSavedFirst = std::filesystem::exists(DataFile("Default-CK09012007.cks"));
            QTest::keyClicks(In<QLineEdit>(dialog, "NameEB"), QStringLiteral("Projects"));
            CheckDefault(dialog);
            QTest::keyClick(&dialog, Qt::Key_Return); // OK is the default button
        });
        EXPECT_TRUE(ticksSavedFirst);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Tallowin - Projects"));
        EXPECT_EQ(CurrentCalendar, "Projects");
        // "Work" is given its missing line end before the new name is added; otherwise the two
        // would run together as "WorkProjects".
        EXPECT_EQ(Names(), "Default\r\n\r\nWork\r\nProjects\r\n") << "the blank line is kept";
        EXPECT_EQ(DefaultSetting(), QStringLiteral("Projects"));
        EXPECT_EQ(Find<QLabel>("MonthYearLabel")->text(), QStringLiteral("September - 2007"));
        // "Stretch" recurs every day in the old calendar, so an empty cell shows that its tasks
        // were dropped from view.
        EXPECT_TRUE(Items(Cell3rdSeptember2007).isEmpty());
        EXPECT_TRUE(FilesOf("Projects").empty()) << "no file until it has content";

        // Closing must not leave empty files for the new calendar either.
        ASSERT_TRUE(CloseForm());
        EXPECT_TRUE(FilesOf("Projects").empty());
        // A new form stands for a new start of the program, which has to pick the calendar from
        // the saved default setting.
        form.reset();
        OpenForm();
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Tallowin - Projects")) << "the next start";
    }

    TEST_F(NewCalendarTest, ShouldCreateTheCalendarAndSayWhenItCannotBeMadeTheDefault)
    {
        WriteNames("Default\r\n");
        OpenForm();
        // The lambda enters the name with blanks around it, while the helper is given the trimmed
        // name, which is the one the program is expected to use.
        MakeDefaultWhereSettingsCannotBeWritten<TNewCalForm>(
            "NewCalender1", QStringLiteral("Caf\u00E9s"), [](TNewCalForm& dialog) {
                In<QLineEdit>(dialog, "NameEB")->setText(QStringLiteral(" Caf\u00E9s "));
            });
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Tallowin - Caf\u00E9s"));
        // The calendar stays created, listed and open although the setting could not be saved; the
        // failure of the later step does not undo the earlier ones.
        EXPECT_EQ(Names(), "Default\r\nCaf\xE9s\r\n");
        EXPECT_EQ(DefaultSetting(), std::nullopt);
    }

    TEST_F(NewCalendarTest, ShouldLeaveTheSettingAloneWhenNotAskedAndRewriteTheNamesOnCancel)
    {
        WriteNames("Default\r\n\r\nWork"); // a blank line, and no end on the last one
        OpenForm();
        RunCommand<TNewCalForm>("NewCalender1", [&](TNewCalForm& dialog) {
            QTest::keyClicks(In<QLineEdit>(dialog, "NameEB"), QStringLiteral("Projects"));
            ClickOk(dialog);
        });
        // With the default box left unticked no setting is stored at all, not even the name of the
        // old calendar.
        EXPECT_EQ(DefaultSetting(), std::nullopt);

        // Puts back the untidy file while the form stays open on "Projects", so the rewrite on
        // Cancel can be seen: the last line gains its end.
        WriteNames("Default\r\n\r\nWork");
        RunCommand<TNewCalForm>("NewCalender1", [&](TNewCalForm& dialog) {
            QTest::keyClicks(In<QLineEdit>(dialog, "NameEB"), QStringLiteral("Other"));
            In<QPushButton>(dialog, "CancelBT")->click();
        });
        EXPECT_EQ(Names(), "Default\r\n\r\nWork\r\n") << "the same lines, rewritten";
        // The open calendar does not change on Cancel, even though the file, replaced above, no
        // longer lists it.
        EXPECT_EQ(CurrentCalendar, "Projects");

        WriteNames("Default\r\n");
        RunCommand<TNewCalForm>("NewCalender1", [&](TNewCalForm& dialog) { dialog.close(); });
        EXPECT_EQ(Names(), "Default\r\n") << "the close box also writes";
    }

    // Task files can exist for a name that is not listed. The same name is tried twice, answering
    // No and then Yes, and then a name that differs from existing files in letter case alone.
    TEST_F(NewCalendarTest, ShouldAskBeforeTakingOnFilesFoundInData)
    {
        WriteNames("Default\r\n");
        WriteTaskFile({ EveryDayTask("Left behind", 1187000001) }, "Projects");
        WriteTaskFile({ EveryDayTask("Other case", 1187000002) }, "OTHERS");
        OpenForm();
        ShowMonthOf(2007, 9);
        const auto createProjects = [&](TNewCalForm& dialog) {
            QTest::keyClicks(In<QLineEdit>(dialog, "NameEB"), QStringLiteral("Projects"));
            ClickOk(dialog);
        };
        {
            // Answers No to the question. The block ends this recorder before the next one, with
            // another answer, is set up.
            BoxRecorder no({ MessageResult::No });
            // Kept to compare with the owner of the box after the command has ended; the pointer
            // is not followed by then.
            QWidget* shown = nullptr;
            RunCommand<TNewCalForm>("NewCalender1", [&](TNewCalForm& dialog) {
                shown = &dialog;
                createProjects(dialog);
                EXPECT_TRUE(dialog.isVisible()) << "another name can be tried";
                In<QPushButton>(dialog, "CancelBT")->click();
            });
            ASSERT_EQ(no.boxes.size(), 1U);
            EXPECT_EQ(no.boxes[0].text,
                QStringLiteral("Files of a calendar named \"Projects\" are already in the Data "
                               "folder (tasks, memos or ticks left behind or copied in), though no "
                               "such calendar is listed.\n\nUse those files for the new calendar? "
                               "Choose No to create nothing."));
            EXPECT_EQ(no.boxes[0].buttons, MessageButtons::YesNo);
            EXPECT_EQ(no.boxes[0].defaultButton, MessageResult::No);
            EXPECT_EQ(no.boxes[0].icon, MessageIcon::Question);
            EXPECT_EQ(no.boxes[0].owner, shown);
        }
        // No adds no name and leaves the found files where they were.
        EXPECT_EQ(Names(), "Default\r\n");
        EXPECT_EQ(CurrentCalendar, "Default");
        EXPECT_TRUE(std::filesystem::exists(DataFile("Projects-tasks.tsk")));

        {
            BoxRecorder yes({ MessageResult::Yes });
            RunCommand<TNewCalForm>("NewCalender1", createProjects);
            EXPECT_EQ(yes.boxes.size(), 1U);
        }
        EXPECT_EQ(Names(), "Default\r\nProjects\r\n");
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Tallowin - Projects"));
        // After Yes the old task shows in the new calendar, so its file was read and not replaced
        // by an empty one.
        EXPECT_EQ(NamesOn(Cell3rdSeptember2007), QStringList({ "Left behind" }));

        // Files of "OTHERS" are not those of "Others" where letter case counts.
        BoxRecorder none;
        // This needs a file system that tells letter case apart. There, "OTHERS-tasks.tsk" does
        // not belong to "Others", so no question is asked and the calendar opens empty.
        RunCommand<TNewCalForm>("NewCalender1", [&](TNewCalForm& dialog) {
            QTest::keyClicks(In<QLineEdit>(dialog, "NameEB"), QStringLiteral("Others"));
            ClickOk(dialog);
        });
        EXPECT_TRUE(none.boxes.empty());
        EXPECT_EQ(CurrentCalendar, "Others");
        EXPECT_TRUE(Items(Cell3rdSeptember2007).isEmpty());
    }

    TEST_F(NewCalendarTest, ShouldShowNoDialogWhenTheNamesFileCannotBeRead)
    {
        OpenForm();
        // Set up after OpenForm, so the count below covers the menu command alone.
        BoxRecorder boxes;
        {
            // Choose replaces RunCommand here, since no dialog is expected that a lambda could
            // work on.
            const auto noDialog = ModalDriver<QDialog>::None();
            Choose("NewCalender1");
        }
        ASSERT_EQ(boxes.boxes.size(), 1U);
        EXPECT_EQ(boxes.boxes[0].text,
            QStringLiteral("Cannot open file %1: No such file or directory")
                .arg(QString::fromStdString(NamesFile().string())));
        EXPECT_FALSE(std::filesystem::exists(NamesFile())) << "the program never creates it";
        EXPECT_EQ(CurrentCalendar, "Default");
    }

    TEST_F(NewCalendarTest, ShouldCreateNothingWhenTheNamesFileCannotBeWritten)
    {
        WriteNames("Default\r\n");
        OpenForm();
        BoxRecorder boxes;
        RunCommand<TNewCalForm>("NewCalender1", [&](TNewCalForm& dialog) {
            QTest::keyClicks(In<QLineEdit>(dialog, "NameEB"), QStringLiteral("Projects"));
            CheckDefault(dialog);
            // Set once the dialog is open, so that the names could still be read; from here on the
            // first write fails.
            SetWriteFailureAfterForTesting(0);
            ClickOk(dialog);
            EXPECT_TRUE(dialog.isVisible()) << "OK can be tried again";
            ASSERT_EQ(boxes.boxes.size(), 1U);
            EXPECT_TRUE(boxes.boxes[0].text.startsWith(
                QStringLiteral("Cannot create file %1: ")
                    .arg(QString::fromStdString(NamesFile().string()))))
                << boxes.boxes[0].text.toStdString();
            // Cancel writes the names file too, and that write fails as well. The dialog must
            // close all the same, or the user would be stuck in it.
            In<QPushButton>(dialog, "CancelBT")->click();
            EXPECT_FALSE(dialog.isVisible()) << "the dialog stays closable";
            SetWriteFailureAfterForTesting(std::nullopt);
        });
        EXPECT_EQ(CurrentCalendar, "Default");
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Tallowin - Default"));
        // The default box was ticked, yet nothing is stored: the setting must not name a calendar
        // that was not created.
        EXPECT_EQ(DefaultSetting(), std::nullopt);
        EXPECT_EQ(Names(), "Default\r\n");
    }

    TEST_F(NewCalendarTest, ShouldKeepANamesFileTheUserMadeReadOnly)
    {
        WriteNames("Default\r\n");
        // Mode 0444 lets the names be read but not written. Replacing a file by renaming a new one
        // over it needs rights on the folder alone, so such a write has to respect this mode
        // explicitly.
        ASSERT_EQ(::chmod(NamesFile().c_str(), 0444), 0);
        OpenForm();
        BoxRecorder boxes;
        RunCommand<TNewCalForm>("NewCalender1", [&](TNewCalForm& dialog) {
            QTest::keyClicks(In<QLineEdit>(dialog, "NameEB"), QStringLiteral("Projects"));
            ClickOk(dialog);
            EXPECT_TRUE(dialog.isVisible());
            ASSERT_EQ(boxes.boxes.size(), 1U);
            EXPECT_EQ(boxes.boxes[0].text,
                QStringLiteral("Cannot create file %1: Permission denied")
                    .arg(QString::fromStdString(NamesFile().string())));
            In<QPushButton>(dialog, "CancelBT")->click();
        });
        EXPECT_EQ(CurrentCalendar, "Default");
        EXPECT_EQ(Names(), "Default\r\n");
        // The mode is checked as well as the content, because a replaced file could hold the same
        // text with other permissions.
        EXPECT_EQ(std::filesystem::status(NamesFile()).permissions(), std::filesystem::perms(0444));
    }

} // namespace
} // namespace tallowin::testing
