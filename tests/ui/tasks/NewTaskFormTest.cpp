// The New task dialog on its own, over a temporary calendar: its layout and opening state, the
// kinds of occurrence and what they enable, and what Save writes, refuses and reports.
#include "core/store/Calenderclasses.h"
#include "core/workspace/Workspace.h"
#include "platform/rtf/RtfFile.h"
#include "support/TaskFiles.h"
#include "ui/support/BoxRecorder.h"
#include "ui/support/Controls.h"
#include "ui/tasks/DialogParts.h"
#include "ui/tasks/NewTaskUnit.h"
#include "ui/tasks/TaskDialogSupport.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <ctime>
#include <gtest/gtest.h>

namespace tallowin::testing {
namespace {

    constexpr std::int32_t Second = 1'200'000'000; // 10 January 2008, 21:20 UTC
    // Day numbers count whole days: Start + 365 is 14 January 2009, because 2008 has 366 days.
    const DayNumber Start = EncodeDate(2008, 1, 15);

    // The dialog is shown without a modal loop, so a test can act on it step by step and then look
    // at three places: the boxes recorded, the files in the temporary Data folder and the task
    // list in memory. Folder, calendar name, task list and clock are global state, which SetUp()
    // and TearDown() set and put back around each test.
    class NewTaskFormTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            // A fatal failure in SetUp() keeps the test body from running, so nothing is written
            // when there is no temporary folder.
            ASSERT_TRUE(folder.isValid());
            ProgramFolder = folder.path().toStdString();
            // The folder must exist even for tests that write nothing, since DataFolderIsEmpty()
            // throws on a path that is not there.
            std::filesystem::create_directory(ProgramFolder / "Data");
            CurrentCalendar = "Default";
        }
        void TearDown() override
        {
            // The dialog goes first, while the global task list and workspace are still as the
            // test left them.
            dialog.reset();
            TNewTaskForm::SetClockForTesting({});
            ResetTaskListForTesting();
            ResetWorkspaceForTesting();
        }

        // Opening again replaces the earlier dialog, but the new one is constructed before the old
        // one is destroyed. A failed ASSERT in here ends Open() only, not the test that called it.
        void Open()
        {
            dialog = std::make_unique<TNewTaskForm>(nullptr);
            dialog->SetDates(Start, Start + 365);
            dialog->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        }
        void OpenAt(std::int64_t second)
        {
            // The clock has to be set before the dialog is constructed, because the constructor
            // takes the id from it. It stays set for later dialogs of the same test until
            // TearDown().
            TNewTaskForm::SetClockForTesting([second] { return second; });
            Open();
        }

    public: // what a user does, also for the steps of the table-driven cases
        template <typename T> T* Find(const char* name) const
        {
            return FindControl<T>(dialog.get(), QLatin1String(name));
        }
        // Serves the checks that need no particular kind of control, such as whether it is enabled
        // or where it lies.
        QWidget* Control(const char* name) const { return Find<QWidget>(name); }

        // Types the name key by key; each key carries its character, any character.
        void EnterName(const QString& name)
        {
            // QTest::keyClicks() reduces each character to Latin-1, which would lose the snowman
            // in the test of names that cannot be stored. The characters are added to what the
            // field already holds, so a second name needs a clear() first.
            for (const QChar character : name)
                QTest::sendKeyEvent(QTest::Click, Find<QLineEdit>("TaskName"), Qt::Key_unknown,
                    QString(character), Qt::NoModifier);
        }
        void Choose(const char* radioButton) { ClickIndicator(Find<QRadioButton>(radioButton)); }
        // Flips the box from its present state, so the steps must know that state: the weekday
        // boxes open ticked, LastDayCB, OrLastDayCB and NoEndCB unticked. A disabled box takes no
        // click, so a kind that enables it must be chosen first.
        void Toggle(const char* box) { ClickIndicator(Find<QCheckBox>(box)); }
        void Save() { QTest::mouseClick(Find<QPushButton>("SaveBT"), Qt::LeftButton); }
        // Moves a list `downs` entries down with the keyboard.
        void Pick(const char* list, int downs)
        {
            // Keys change the list as a user would, and the combo box then emits activated(),
            // which setCurrentIndex() does not. The "On the" lists stop following the start date
            // once the user has chosen in them, so the difference matters. The list must be
            // enabled.
            auto* box = Find<QComboBox>(list);
            box->setFocus();
            for (int i = 0; i < downs; ++i)
                QTest::keyClick(box, Qt::Key_Down);
        }
        // Chooses entry `entry` of a list with the keyboard: up to the first, then down.
        void PickEntry(const char* list, int entry)
        {
            auto* box = Find<QComboBox>(list);
            box->setFocus();
            // As many presses as there are entries reach the first one from anywhere; Up on the
            // first entry changes nothing. Entries therefore count from 0: in What1ST2ND3RD4TH
            // entry 1 is 2ND and entry 4 is LAST.
            for (int i = 0; i < box->count(); ++i)
                QTest::keyClick(box, Qt::Key_Up);
            Pick(list, entry);
        }
        // Types `n` over the interval's value.
        void Every(int n)
        {
            auto* box = Find<QSpinBox>("IntervalSE");
            box->setFocus();
            // With the old value selected the digits replace it; otherwise typing 1 after a 3
            // would make a number of two digits.
            box->selectAll();
            QTest::keyClicks(box, QString::number(n));
        }
        QString Shown(const char* list) const { return Find<QComboBox>(list)->currentText(); }

    protected:
        // The prefix must agree with the calendar name set in SetUp(). A memo file is named by the
        // id alone, so the memo of task 1200000000 is "Default-1200000000" with no extension.
        std::filesystem::path DataFile(const std::string& name) const
        {
            return ProgramFolder / "Data" / ("Default-" + name);
        }
        std::vector<TaskRecord> StoredTasks() const { return ReadTaskFile(DataFile("tasks.tsk")); }
        bool DataFolderIsEmpty() const { return std::filesystem::is_empty(ProgramFolder / "Data"); }
        // Counted separately from the stored records because the two can differ: when the task
        // file cannot be written, the task is still in memory and the count is 1.
        int TasksInMemory() const
        {
            int count = 0;
            for (const cTask* t = FirstTask(TaskList); t; t = t->next)
                ++count;
            return count;
        }

        // Members are destroyed in reverse order, so the folder outlasts the recorder and the
        // dialog.
        QTemporaryDir folder;
        // Records the boxes of tests that need no particular answer. A test that expects a
        // question puts its own recorder with an answer on top, and that one then receives the
        // boxes.
        BoxRecorder boxes;
        std::unique_ptr<TNewTaskForm> dialog;
    };

    TEST_F(NewTaskFormTest, ShouldBeLaidOutAsDesigned)
    {
        Open();
        EXPECT_EQ(dialog->size(), QSize(498, 608));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("New Task"));
        EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(dialog->windowFlags() & Qt::WindowCloseButtonHint);

        const std::pair<const char*, const char*> texts[] = {
            { "Label2", "Task Name" },
            { "Label5", "Task ID" },
            { "Label6",
                "Type in a short name for task in the Task Name box and any detailed information "
                "associated with it in the space below." },
            { "Label3", "Memo" },
            { "Label1", "Start on:" },
            { "Label10", "End on:" },
            { "Label7",
                "Select the date this task will start and end on and then select the type of "
                "occurrence in the Occurrence box bellow" },
            { "Label8", "- (choose this option for a single occurrence on the date above)" },
            { "Label9", "Select what days of the week this task will occur on" },
            { "Label4", "of each month" },
        };
        for (const auto& [name, text] : texts)
            EXPECT_EQ(Find<QLabel>(name)->text(), QLatin1String(text)) << name;
        const std::pair<const char*, const char*> captions[] = { { "RadioButtonOnce", "Only Once" },
            { "RadioButtonDaily", "Daily" }, { "RadioButtonWeekly", "Weekly" },
            { "RadioButtonMonthly", "Monthly" }, { "RadioButtonOnThe", "On the" },
            { "RadioButtonYearly", "Yearly" }, { "SunCK", "Sun" }, { "MonCK", "Mon" },
            { "TueCK", "Tue" }, { "WedCK", "Wed" }, { "ThuCK", "Thu" }, { "FriCK", "Fri" },
            { "SatCK", "Sat" }, { "SaveBT", "&Save" }, { "CancelBT", "&Cancel" } };
        for (const auto& [name, caption] : captions)
            EXPECT_EQ(Find<QAbstractButton>(name)->text(), QLatin1String(caption)) << name;
        EXPECT_EQ(Find<QGroupBox>("GroupBox1")->title(), QStringLiteral("Occurrence"));
        EXPECT_EQ(Find<QLineEdit>("TaskName")->maxLength(), 32);
        // In a QDialog, Enter presses an auto-default button. With this off for both buttons,
        // Enter in the name field neither saves nor cancels.
        EXPECT_FALSE(Find<QPushButton>("SaveBT")->autoDefault());
        EXPECT_FALSE(Find<QPushButton>("CancelBT")->autoDefault());

        // Top to bottom: the name row, the memo, its bar, the dates, the group, the buttons.
        const auto top = [this](const char* name) {
            // The controls have different parents, such as the group boxes, so their own y values
            // cannot be compared; they are mapped to the dialog first.
            return Control(name)->mapTo(dialog.get(), QPoint(0, 0)).y();
        };
        EXPECT_LT(top("TaskName"), top("Memo1"));
        EXPECT_LT(top("Memo1"), top("FontNamesCB"));
        EXPECT_LT(top("FontNamesCB"), top("DateTimePicker1"));
        // The two date pickers share a row.
        EXPECT_EQ(top("DateTimePicker1"), top("DateTimePicker2"));
        EXPECT_LT(top("DateTimePicker1"), top("GroupBox1"));
        EXPECT_LT(top("RadioButtonOnce"), top("RadioButtonDaily"));
        EXPECT_LT(top("RadioButtonDaily"), top("DaysGroupBox"));
        EXPECT_LT(top("DaysGroupBox"), top("RadioButtonWeekly"));
        EXPECT_LT(top("RadioButtonMonthly"), top("RadioButtonOnThe"));
        EXPECT_LT(top("RadioButtonOnThe"), top("RadioButtonYearly"));
        EXPECT_LT(top("GroupBox1"), top("SaveBT"));
        ExpectNothingOverlapsOrIsCut(dialog.get());
    }

    TEST_F(NewTaskFormTest, ShouldOpenWithTheCreationSecondAsIdInTheOnlyOnceState)
    {
        const std::int64_t before = std::time(nullptr);
        // Built without Open(), whose SetDates() would replace the opening dates: here the
        // constructor's own state is tested. The times taken before and after it enclose the
        // second it may use as the id.
        dialog = std::make_unique<TNewTaskForm>(nullptr);
        const std::int64_t after = std::time(nullptr);

        const std::int64_t shown = Find<QLabel>("ID")->text().toLongLong();
        EXPECT_GE(shown, before);
        EXPECT_LE(shown, after);
        EXPECT_EQ(dialog->TaskId(), shown);
        EXPECT_EQ(Find<QDateEdit>("DateTimePicker1")->date(), QDate::currentDate());
        EXPECT_TRUE(Find<QRadioButton>("RadioButtonOnce")->isChecked());
        EXPECT_FALSE(Control("DateTimePicker2")->isEnabled());
        // The boxes are ticked although disabled, which is why a task saved as Only Once still
        // stores all seven weekdays.
        for (const char* box : WeekdayBoxNames) {
            EXPECT_TRUE(Find<QCheckBox>(box)->isChecked()) << box;
            EXPECT_FALSE(Control(box)->isEnabled()) << box;
        }
        // Today's place among its month's same weekdays.
        const QDate today = QDate::currentDate();
        // A day is the last of its weekday when a week later falls outside the month. With 31
        // days, the 25th is the last (32 > 31), while the 24th is not and gives (24 - 1) / 7 = 3,
        // the entry 4TH. A day that is not the last is at most the 24th, so the index stays within
        // the four ordinals.
        const bool last = today.day() + 7 > today.daysInMonth();
        const QStringList ordinals { "1ST", "2ND", "3RD", "4TH" };
        EXPECT_EQ(Shown("What1ST2ND3RD4TH"),
            last ? QStringLiteral("LAST") : ordinals.at((today.day() - 1) / 7));
        // The names in the list are English whatever the system's locale is.
        EXPECT_EQ(Shown("WhatDay"), QLocale(QLocale::English).dayName(today.dayOfWeek()));
        EXPECT_FALSE(Control("What1ST2ND3RD4TH")->isEnabled());
        EXPECT_FALSE(Control("WhatDay")->isEnabled());
        EXPECT_TRUE(Find<QLineEdit>("TaskName")->text().isEmpty());
        EXPECT_TRUE(Find<QTextEdit>("Memo1")->document()->isEmpty());
        EXPECT_EQ(Find<QSpinBox>("IntervalSE")->value(), 1);
        EXPECT_FALSE(Find<QCheckBox>("LastDayCB")->isChecked());
        EXPECT_FALSE(Find<QCheckBox>("OrLastDayCB")->isChecked()) << "off by default";
    }

    // The flags say which controls are enabled once the kind has been chosen; `lists` stands for
    // both "On the" lists and `lastDay` for both last-day boxes.
    struct EnabledCase {
        const char* radioButton;
        bool endPicker;
        bool weekdays;
        bool lists;
        bool lastDay;
        bool interval;
        const char* unit; // after "Every 2"
    };

    TEST_F(NewTaskFormTest, ShouldEnableWhatTheChosenKindUsesAndChangeNoValue)
    {
        Open();
        // Daily comes first because it alone enables the weekday boxes, and the interval is also
        // enabled under it; under Only Once neither the click nor the typing would take effect.
        Choose("RadioButtonDaily");
        Toggle("MonCK"); // values to see that no kind changes them
        Every(2);
        const EnabledCase cases[] = {
            { "RadioButtonDaily", true, true, false, false, true, "weeks" },
            { "RadioButtonWeekly", true, false, false, false, true, "weeks" },
            { "RadioButtonMonthly", true, false, false, true, true, "months" },
            { "RadioButtonOnThe", true, false, true, false, true, "months" },
            { "RadioButtonYearly", true, false, false, false, true, "years" },
            { "RadioButtonOnce", false, false, false, false, false, "weeks" },
        };
        // One dialog goes through all the kinds, so each row also checks the change from the kind
        // before it. Only Once comes last and must disable again what the others enabled.
        for (const EnabledCase& c : cases) {
            Choose(c.radioButton);
            EXPECT_TRUE(Find<QRadioButton>(c.radioButton)->isChecked()) << c.radioButton;
            EXPECT_EQ(Control("DateTimePicker2")->isEnabled(), c.endPicker) << c.radioButton;
            // Sunday, Monday and Saturday stand for the seven boxes; Monday is the one unticked
            // above, so a box is enabled whether ticked or not.
            for (const char* box : { "SunCK", "MonCK", "SatCK" })
                EXPECT_EQ(Control(box)->isEnabled(), c.weekdays) << c.radioButton << box;
            EXPECT_EQ(Control("What1ST2ND3RD4TH")->isEnabled(), c.lists) << c.radioButton;
            EXPECT_EQ(Control("WhatDay")->isEnabled(), c.lists) << c.radioButton;
            EXPECT_EQ(Control("LastDayCB")->isEnabled(), c.lastDay) << c.radioButton;
            EXPECT_EQ(Control("OrLastDayCB")->isEnabled(), c.lastDay) << c.radioButton;
            EXPECT_EQ(Control("IntervalSE")->isEnabled(), c.interval) << c.radioButton;
            EXPECT_EQ(Find<QLabel>("IntervalUnitLabel")->text(), QLatin1String(c.unit))
                << c.radioButton;
        }
        EXPECT_FALSE(Find<QCheckBox>("MonCK")->isChecked());
        EXPECT_TRUE(Find<QCheckBox>("SunCK")->isChecked());
        // Start is a Tuesday, and the list still shows it after On the was chosen and left again.
        EXPECT_EQ(Find<QComboBox>("WhatDay")->currentText(), QStringLiteral("Tuesday"));
        EXPECT_EQ(Find<QSpinBox>("IntervalSE")->value(), 2);
        EXPECT_EQ(Find<QDateEdit>("DateTimePicker2")->date(), DayNumberToQDate(Start + 365));
    }

    TEST_F(NewTaskFormTest, ShouldCountOneInTheSingularAndFallBackOnlyWithoutTheLastDay)
    {
        Open();
        Choose("RadioButtonMonthly");
        // 1 gives "month" and 12 gives "months": the unit follows the number as well as the kind.
        Every(1);
        EXPECT_EQ(Find<QLabel>("IntervalUnitLabel")->text(), QStringLiteral("month"));
        Every(12);
        EXPECT_EQ(Find<QLabel>("IntervalUnitLabel")->text(), QStringLiteral("months"));
        // OrLastDayCB has to be ticked first, since ticking LastDayCB disables it. Its tick must
        // survive being disabled and show again when LastDayCB is cleared.
        Toggle("OrLastDayCB");
        Toggle("LastDayCB");
        EXPECT_FALSE(Control("OrLastDayCB")->isEnabled())
            << "every last day leaves none to fall to";
        Toggle("LastDayCB");
        EXPECT_TRUE(Control("OrLastDayCB")->isEnabled());
        EXPECT_TRUE(Find<QCheckBox>("OrLastDayCB")->isChecked());
        // The check asks only that the value stays within 99, not which value is left after typing
        // 100.
        Every(100);
        EXPECT_LE(Find<QSpinBox>("IntervalSE")->value(), 99);
    }

    struct PlaceCase {
        DayNumber start;
        const char* ordinal;
        const char* weekday;
    };

    TEST_F(NewTaskFormTest, ShouldOpenTheOnTheListsOnTheStartsPlaceFollowingItUntilChosenIn)
    {
        // The place is LAST when no same weekday follows in the month. 23 December plus 7 is the
        // 30th, still in December, so the 23rd is the 4TH; 28 February 2026 plus 7 is past the
        // month, so it is LAST although it is also the fourth.
        const PlaceCase cases[] = {
            { EncodeDate(2026, 12, 16), "3RD", "Wednesday" },
            { EncodeDate(2026, 12, 30), "LAST", "Wednesday" }, // the fifth
            { EncodeDate(2026, 12, 23), "4TH", "Wednesday" }, // a fifth follows
            { EncodeDate(2026, 2, 28), "LAST", "Saturday" }, // the fourth is the last
            { EncodeDate(2026, 2, 1), "1ST", "Sunday" },
            { EncodeDate(2024, 2, 29), "LAST", "Thursday" },
        };
        for (const PlaceCase& c : cases) {
            // A new dialog for each row, so that no row depends on the lists as an earlier one
            // left them. It is not shown, as nothing is typed or clicked.
            dialog = std::make_unique<TNewTaskForm>(nullptr);
            dialog->SetDates(c.start, c.start + 365); // as the New Task command does
            EXPECT_EQ(Shown("What1ST2ND3RD4TH"), QLatin1String(c.ordinal)) << c.start;
            EXPECT_EQ(Shown("WhatDay"), QLatin1String(c.weekday)) << c.start;
        }

        // The user changes the start: the lists follow, until the user chooses in them.
        Open();
        auto* start = Find<QDateEdit>("DateTimePicker1");
        // 16 January 2008 is a Wednesday, after the 2nd and the 9th the third one.
        start->setDate(DayNumberToQDate(EncodeDate(2008, 1, 16)));
        EXPECT_EQ(Shown("What1ST2ND3RD4TH"), QStringLiteral("3RD"));
        EXPECT_EQ(Shown("WhatDay"), QStringLiteral("Wednesday"));
        // The lists take keys only while they are enabled, and On the is the kind that enables
        // them.
        Choose("RadioButtonOnThe");
        PickEntry("What1ST2ND3RD4TH", 1);
        // 31 January 2008 is the last Thursday, so lists that still followed the start would show
        // LAST and Thursday. The choice was made in one list, yet both stay.
        start->setDate(DayNumberToQDate(EncodeDate(2008, 1, 31)));
        EXPECT_EQ(Shown("What1ST2ND3RD4TH"), QStringLiteral("2ND")) << "the user's choice stays";
        EXPECT_EQ(Shown("WhatDay"), QStringLiteral("Wednesday"));
    }

    struct NameCase {
        const char* name;
        bool saved;
    };

    // "Dent" has four characters and is refused; "Teeth" has five and is saved, as are five
    // spaces, which are not trimmed away.
    TEST_F(NewTaskFormTest, ShouldWarnAboutNamesShorterThanFiveCharactersSpacesCounting)
    {
        // The refused name must come first: a saved case leaves its memo file behind, and the
        // refused case expects an empty folder.
        for (const NameCase c : { NameCase { "Dent", false }, NameCase { "Teeth", true },
                 NameCase { "     ", true } }) {
            SCOPED_TRACE(c.name);
            // The recorder belongs to the fixture and would otherwise still hold the boxes of
            // earlier names.
            boxes.boxes.clear();
            Open();
            EnterName(QLatin1String(c.name));
            Save();
            if (c.saved) {
                EXPECT_TRUE(boxes.boxes.empty());
                EXPECT_FALSE(dialog->isVisible());
                ASSERT_EQ(StoredTasks().size(), 1U);
                EXPECT_EQ(StoredTasks()[0].Name(), c.name);
            } else {
                ASSERT_EQ(boxes.boxes.size(), 1U);
                const MessageBoxRequest& box = boxes.boxes[0];
                EXPECT_EQ(box.text,
                    QStringLiteral("Must enter a minimum of 5 characters for a task name"));
                EXPECT_EQ(box.caption, QStringLiteral("Warning"));
                EXPECT_EQ(box.icon, MessageIcon::Warning);
                EXPECT_EQ(box.buttons, MessageButtons::Ok);
                EXPECT_EQ(box.owner, dialog.get());
                EXPECT_TRUE(dialog->isVisible());
                EXPECT_EQ(Find<QLineEdit>("TaskName")->text(), QLatin1String(c.name));
                // A refused name leaves no trace: neither memo nor task file, nor a task in
                // memory. The dialog keeps the name so that the user can go on typing.
                EXPECT_TRUE(DataFolderIsEmpty());
                EXPECT_EQ(TaskList, nullptr);
            }
            // The task must go from memory as well as from the disk; otherwise the next name would
            // be saved beside it and the file would hold two records.
            dialog.reset();
            ResetTaskListForTesting();
            std::filesystem::remove(DataFile("tasks.tsk"));
        }
    }

    TEST_F(NewTaskFormTest, ShouldRefuseANameThatWindows1252CannotHoldAndStoreOneItCan)
    {
        Open();
        // At 13 characters the name passes the length check, so the refusal comes from the
        // snowman, U+2603, which Windows-1252 does not contain.
        EnterName(QStringLiteral("Snowman \u2603 day"));
        Save();
        ASSERT_EQ(boxes.boxes.size(), 1U);
        EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("Warning"));
        EXPECT_EQ(boxes.boxes[0].icon, MessageIcon::Warning);
        EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("cannot be stored")));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(DataFolderIsEmpty());
        EXPECT_EQ(TaskList, nullptr);

        // EnterName() adds to the field, so the refused name must be cleared first.
        Find<QLineEdit>("TaskName")->clear();
        EnterName(QStringLiteral("Cr\u00e8me br\u00fbl\u00e9e"));
        Save();
        ASSERT_EQ(StoredTasks().size(), 1U);
        // The stored name has one Windows-1252 byte a character: E8, FB and E9 for the accented
        // ones. The literal is split because a hex escape takes every hex digit that follows, and
        // the final "e" would be read as part of \xe9.
        EXPECT_EQ(StoredTasks()[0].Name(),
            "Cr\xe8me br\xfbl\xe9"
            "e");
    }

    // The steps get the fixture itself, which is why its user actions are public. In `weekDays`
    // bit 0 is Sunday and bit 6 Saturday, so 127 is the whole week. `weekOrdinal` and
    // `ordinalWeekday` count from 1, one more than the list entries. An `interval` of 0 stands for
    // every single week, month or year.
    struct RecordCase {
        const char* title;
        std::function<void(NewTaskFormTest&)> steps;
        OccurrenceKind kind;
        std::uint8_t weekDays;
        std::int8_t weekOrdinal;
        std::int8_t ordinalWeekday;
        std::uint8_t interval = 0;
        std::uint8_t recurFlags = 0;
    };

    class SavedRecordTest : public NewTaskFormTest,
                            public ::testing::WithParamInterface<RecordCase> { };

    // Puts the title of the case into GoogleTest's messages.
    void PrintTo(const RecordCase& c, std::ostream* out)
    {
        *out << c.title;
    }

    TEST_P(SavedRecordTest, ShouldSaveTheFieldsAsTheControlsShowThem)
    {
        const RecordCase& c = GetParam();
        // The fixed second is the id expected in the record below.
        OpenAt(Second);
        EnterName(QStringLiteral("Water the plants"));
        c.steps(*this);
        // Takes the boxes in place of the fixture's recorder and answers Yes, so that a task
        // without a weekday is saved as well.
        const BoxRecorder saveAnyway({ MessageResult::Yes });
        Save();

        // Without a weekday the task occurs on no day: saved after the question.
        ASSERT_EQ(saveAnyway.boxes.size(), c.weekDays == 0 ? 1U : 0U);
        // Read back from the file, so that the bytes written are checked and not the task in
        // memory.
        const std::vector<TaskRecord> stored = StoredTasks();
        ASSERT_EQ(stored.size(), 1U);
        const TaskRecord& r = stored[0];
        EXPECT_EQ(r.id, Second);
        EXPECT_EQ(r.Name(), "Water the plants");
        EXPECT_EQ(r.startDay, Start);
        EXPECT_EQ(r.endDay, Start + 365) << "also for Only Once, from the disabled picker";
        EXPECT_EQ(r.kind, static_cast<std::int8_t>(c.kind));
        // The weekdays and both "On the" fields are saved for every kind, used or not. That is why
        // rows that never touch these controls expect 127, 3 and 3.
        EXPECT_EQ(r.weekDays, c.weekDays);
        EXPECT_EQ(r.weekOrdinal, c.weekOrdinal);
        EXPECT_EQ(r.ordinalWeekday, c.ordinalWeekday);
        // Unlike the fields above, the interval and the flags are stored only where the chosen
        // kind uses them, whatever the disabled controls still show.
        EXPECT_EQ(r.interval, c.interval);
        EXPECT_EQ(r.recurFlags, c.recurFlags);
        EXPECT_EQ(r.skipCount, 0);
        EXPECT_EQ(r.reservedInt, 0);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
    }

    // The start, 15 January 2008, is the 3rd Tuesday: the "On the" lists open on it.
    INSTANTIATE_TEST_SUITE_P(Kinds, SavedRecordTest,
        ::testing::Values(RecordCase { "OnlyOnceKeepsTheEndDate", [](NewTaskFormTest&) {},
                              OccurrenceKind::Once, 127, 3, 3 },
            RecordCase { "WeeklyWithUntouchedBoxes",
                [](NewTaskFormTest& t) { t.Choose("RadioButtonWeekly"); }, OccurrenceKind::Weekly,
                127, 3, 3 },
            RecordCase { "DailyWithNoBox",
                [](NewTaskFormTest& t) {
                    // The boxes can be clicked only under Daily. All seven open ticked, so one
                    // click each leaves the mask at 0.
                    t.Choose("RadioButtonDaily");
                    for (const char* box : WeekdayBoxNames)
                        t.Toggle(box);
                },
                OccurrenceKind::Daily, 0, 3, 3 },
            RecordCase { "DailyWithoutSundayThenWeekly",
                [](NewTaskFormTest& t) {
                    // Sunday is bit 0, so the mask becomes 127 - 1 = 126, and changing to Weekly
                    // afterwards does not bring the day back.
                    t.Choose("RadioButtonDaily");
                    t.Toggle("SunCK");
                    t.Choose("RadioButtonWeekly");
                },
                OccurrenceKind::Weekly, 126, 3, 3 },
            RecordCase { "OnTheSecondTuesday",
                [](NewTaskFormTest& t) {
                    t.Choose("RadioButtonOnThe");
                    // Entry 1 is 2ND and is stored as 2; entry 2 of the weekdays is Tuesday,
                    // counted from Sunday at 0, and is stored as 3.
                    t.PickEntry("What1ST2ND3RD4TH", 1);
                    t.PickEntry("WhatDay", 2);
                },
                OccurrenceKind::OnThe, 127, 2, 3 },
            RecordCase { "MonthlyAndYearly",
                [](NewTaskFormTest& t) {
                    // The kind chosen last is the one saved.
                    t.Choose("RadioButtonMonthly");
                    t.Choose("RadioButtonYearly");
                },
                OccurrenceKind::Yearly, 127, 3, 3 },
            RecordCase { "Every2WeeksOnMondayAndThursday",
                [](NewTaskFormTest& t) {
                    t.Choose("RadioButtonDaily");
                    // Unticking these five leaves Monday, bit 1, and Thursday, bit 4: 2 + 16 = 18,
                    // which is 0b0010010.
                    for (const char* box : { "SunCK", "TueCK", "WedCK", "FriCK", "SatCK" })
                        t.Toggle(box);
                    t.Every(2);
                },
                OccurrenceKind::Daily, 0b0010010, 3, 3, 2 },
            RecordCase { "WeeklyEveryWeekStoresNoInterval",
                [](NewTaskFormTest& t) {
                    t.Choose("RadioButtonWeekly");
                    // The 3 is typed first to show that going back to 1 stores 0, the same as an
                    // interval never touched.
                    t.Every(3);
                    t.Every(1);
                },
                OccurrenceKind::Weekly, 127, 3, 3, 0 },
            RecordCase { "OnTheLastFridayEvery3Months",
                [](NewTaskFormTest& t) {
                    t.Choose("RadioButtonOnThe");
                    // Entry 4 is LAST. It is stored as ordinal 4, the same number as 4TH, so the
                    // LastWeekday flag is what tells the two apart. Entry 5 is Friday, stored as
                    // 6.
                    t.PickEntry("What1ST2ND3RD4TH", 4);
                    t.PickEntry("WhatDay", 5);
                    t.Every(3);
                },
                OccurrenceKind::OnThe, 127, 4, 6, 3, RecurFlag::LastWeekday },
            RecordCase { "MonthlyOnTheLastDay",
                [](NewTaskFormTest& t) {
                    t.Choose("RadioButtonMonthly");
                    t.Toggle("LastDayCB");
                },
                OccurrenceKind::Monthly, 127, 3, 3, 0, RecurFlag::LastDayOfMonth },
            RecordCase { "MonthlyEvery6OrTheLastDay",
                [](NewTaskFormTest& t) {
                    t.Choose("RadioButtonMonthly");
                    // The fall-back to the last day goes together with an interval: both 6 and the
                    // flag are stored.
                    t.Toggle("OrLastDayCB");
                    t.Every(6);
                },
                OccurrenceKind::Monthly, 127, 3, 3, 6, RecurFlag::OrLastDay },
            RecordCase { "OnlyOnceAfterEveryExtensionStoresNone",
                [](NewTaskFormTest& t) {
                    // Sets an interval, the last weekday and the last day of the month in turn,
                    // then returns to Only Once. Interval and flags are stored as 0, while the
                    // ordinal stays 4, as the list still shows LAST.
                    t.Choose("RadioButtonOnThe");
                    t.PickEntry("What1ST2ND3RD4TH", 4);
                    t.Every(3);
                    t.Choose("RadioButtonMonthly");
                    t.Toggle("LastDayCB");
                    t.Choose("RadioButtonOnce");
                },
                OccurrenceKind::Once, 127, 4, 3, 0, 0 },
            RecordCase { "WeeklyAfterTheLastDayAndLastTuesdayStoresNeither",
                [](NewTaskFormTest& t) {
                    // LAST and the last day of the month belong to other kinds, so Weekly stores
                    // no flag; the interval is its own and is stored as 2.
                    t.Choose("RadioButtonOnThe");
                    t.PickEntry("What1ST2ND3RD4TH", 4);
                    t.Choose("RadioButtonMonthly");
                    t.Toggle("LastDayCB");
                    t.Choose("RadioButtonWeekly");
                    t.Every(2);
                },
                OccurrenceKind::Weekly, 127, 4, 3, 2, 0 },
            RecordCase { "MonthlyOnTheLastDayOutrankingTheFallBack",
                [](NewTaskFormTest& t) {
                    t.Choose("RadioButtonMonthly");
                    // This order is needed, because LastDayCB disables the other box. Both are
                    // then ticked, and only LastDayOfMonth is stored.
                    t.Toggle("OrLastDayCB");
                    t.Toggle("LastDayCB");
                },
                OccurrenceKind::Monthly, 127, 3, 3, 0, RecurFlag::LastDayOfMonth },
            RecordCase { "YearlyEvery99",
                [](NewTaskFormTest& t) {
                    t.Choose("RadioButtonYearly");
                    // 99 is the highest interval the field takes, and it is stored unchanged.
                    t.Every(99);
                },
                OccurrenceKind::Yearly, 127, 3, 3, 99 }),
        [](const ::testing::TestParamInfo<RecordCase>& info) { return info.param.title; });

    TEST_F(NewTaskFormTest, ShouldLeaveTheSundayBoxUncheckedAndDisabledAfterDailyThenWeekly)
    {
        Open();
        Choose("RadioButtonDaily");
        Toggle("SunCK");
        Choose("RadioButtonWeekly");
        // The visible side of the record saved as 126: the box keeps its cleared state while
        // Weekly has it disabled.
        EXPECT_FALSE(Find<QCheckBox>("SunCK")->isChecked());
        EXPECT_FALSE(Control("SunCK")->isEnabled());
    }

    TEST_F(NewTaskFormTest, ShouldWriteTheFormattedMemoToTheFileNamedByTheId)
    {
        OpenAt(Second);
        EnterName(QStringLiteral("Call the bank"));
        auto* memo = Find<QTextEdit>("Memo1");
        memo->setFocus();
        QTest::keyClicks(memo, QStringLiteral("Ask for "));
        // Bold is switched on after the eight characters of "Ask for ", so it applies to "Anna"
        // from position 8 on.
        QTest::mouseClick(Find<QAbstractButton>("BoldSB"), Qt::LeftButton);
        QTest::keyClicks(memo, QStringLiteral("Anna"));
        Save();

        QTextDocument written;
        ASSERT_TRUE(LoadRtfFile(DataFile("1200000000"), written));
        EXPECT_EQ(written.toPlainText(), QStringLiteral("Ask for Anna"));
        QTextCursor at(&written);
        // charFormat() describes the character before the cursor: position 2 looks at the "s" of
        // "Ask" and position 10 at the first "n" of "Anna".
        at.setPosition(2);
        EXPECT_NE(at.charFormat().fontWeight(), QFont::Bold);
        at.setPosition(10);
        EXPECT_EQ(at.charFormat().fontWeight(), QFont::Bold);
    }

    // The dialog is gone through with Tab, the memo included; Ctrl+Tab types a tab there.
    TEST_F(NewTaskFormTest, ShouldLeaveTheMemoWithTabAndTypeATabWithControlTab)
    {
        OpenAt(Second);
        auto* memo = Find<QTextEdit>("Memo1");
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_Tab);
        EXPECT_FALSE(memo->hasFocus());
        EXPECT_TRUE(memo->document()->isEmpty());
        // The plain Tab has moved the focus away, so it is given back before the second key.
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("\t"));
    }

    TEST_F(NewTaskFormTest, ShouldWriteAnEmptyMemoToo)
    {
        OpenAt(Second);
        EnterName(QStringLiteral("No memo here"));
        Save();
        QTextDocument written;
        // Loading must succeed, which tells an empty memo from a file that was never written.
        ASSERT_TRUE(LoadRtfFile(DataFile("1200000000"), written));
        EXPECT_TRUE(written.toPlainText().isEmpty());
    }

    TEST_F(NewTaskFormTest, ShouldTakeTheNextFreeIdWhenTheSecondIsTaken)
    {
        // The two tasks must be in the list before the dialog is constructed, since that is when
        // the id is chosen. Second and Second + 1 are taken, so the id becomes 1200000002.
        AppendTask(TaskRecord { .id = Second });
        AppendTask(TaskRecord { .id = Second + 1 });
        OpenAt(Second);
        EXPECT_EQ(Find<QLabel>("ID")->text(), QStringLiteral("1200000002"));
        EnterName(QStringLiteral("Third in a second"));
        Save();
        const std::vector<TaskRecord> stored = StoredTasks();
        // Save writes the whole list, the two tasks appended above included, with the new one
        // last.
        ASSERT_EQ(stored.size(), 3U);
        EXPECT_EQ(stored[2].id, Second + 2);
        EXPECT_TRUE(std::filesystem::exists(DataFile("1200000002")));
    }

    TEST_F(NewTaskFormTest, ShouldWithdrawTheTaskWhenItsMemoCannotBeWrittenAndSaveItOnceOnRetry)
    {
        // A folder where the memo file should go: the memo cannot be written.
        std::filesystem::create_directory(DataFile("1200000000"));
        OpenAt(Second);
        EnterName(QStringLiteral("Memo trouble"));
        Save();

        ASSERT_EQ(boxes.boxes.size(), 1U);
        EXPECT_TRUE(boxes.boxes[0].text.startsWith(QStringLiteral("Cannot create file ")
            + QString::fromStdString(DataFile("1200000000").string())));
        EXPECT_EQ(boxes.boxes[0].icon, MessageIcon::Stop);
        // The task leaves the list again and no task file is written, so no task is stored without
        // its memo.
        EXPECT_EQ(TaskList, nullptr) << "the task is withdrawn";
        EXPECT_FALSE(std::filesystem::exists(DataFile("tasks.tsk")));
        EXPECT_TRUE(dialog->isVisible());

        // The same dialog saves again once the obstacle is gone. It must keep its id and add the
        // task once, not a second time beside the withdrawn one.
        std::filesystem::remove(DataFile("1200000000"));
        Save();
        EXPECT_EQ(TasksInMemory(), 1);
        const std::vector<TaskRecord> stored = StoredTasks();
        ASSERT_EQ(stored.size(), 1U);
        EXPECT_EQ(stored[0].id, Second);
        EXPECT_TRUE(std::filesystem::is_regular_file(DataFile("1200000000")));
        EXPECT_FALSE(dialog->isVisible());
    }

    TEST_F(NewTaskFormTest, ShouldWithdrawTheTaskWhenItsMemoIsTooLargeToBeOpenedAgain)
    {
        // A low limit keeps the text short: 4096 / 6 gives 682 characters, or at least 4092 bytes,
        // and the RTF around them takes the file past 4096. The limit must be set before the text
        // is made, as its length is computed from it.
        const RtfInputLimitForTesting limit(4096);
        OpenAt(Second);
        EnterName(QStringLiteral("Long story"));
        // Six or more bytes of RTF a character: larger than a memo may be read.
        const QString tooLarge(RtfInputLimit() / 6, QChar(0x4E00));
        Find<QTextEdit>("Memo1")->textCursor().insertText(tooLarge);
        Save();

        ASSERT_EQ(boxes.boxes.size(), 1U);
        EXPECT_TRUE(
            boxes.boxes[0].text.startsWith(QStringLiteral("The memo is too large to be saved.\n")))
            << boxes.boxes[0].text.toStdString();
        EXPECT_EQ(boxes.boxes[0].icon, MessageIcon::Stop);
        EXPECT_EQ(TaskList, nullptr) << "the task is withdrawn";
        // Neither the memo nor the task file is left behind.
        EXPECT_TRUE(DataFolderIsEmpty());
        EXPECT_TRUE(dialog->isVisible());
        // The text stays in the open dialog, so the user can shorten it and save again.
        EXPECT_EQ(Find<QTextEdit>("Memo1")->toPlainText(), tooLarge);
    }

    TEST_F(NewTaskFormTest, ShouldReportATaskFileThatCannotBeWrittenWithItsPathAndReason)
    {
        // A folder in the place of the task file lets the memo be written and makes only the task
        // file fail.
        std::filesystem::create_directory(DataFile("tasks.tsk"));
        OpenAt(Second);
        EnterName(QStringLiteral("Kept in memory"));
        Save();

        ASSERT_EQ(boxes.boxes.size(), 1U);
        const QString text = boxes.boxes[0].text;
        EXPECT_TRUE(text.contains(QString::fromStdString(DataFile("tasks.tsk").string())))
            << text.toStdString();
        // The system's message for writing to a folder says that it is a directory; looking for
        // that word shows that the reason reached the box.
        EXPECT_TRUE(text.contains(QStringLiteral("directory"), Qt::CaseInsensitive))
            << "the system's reason: " << text.toStdString();
        EXPECT_EQ(boxes.boxes[0].icon, MessageIcon::Stop);
        // Unlike a failed memo, a failed task file does not withdraw the task: it stays in memory,
        // its memo is on the disk and the dialog closes.
        EXPECT_EQ(TasksInMemory(), 1) << "written with the next change or on close";
        EXPECT_TRUE(std::filesystem::is_regular_file(DataFile("1200000000")));
        EXPECT_FALSE(dialog->isVisible());
    }

    TEST_F(NewTaskFormTest, ShouldCloseWithoutWritingOnCancelEscapeOrTheCloseBox)
    {
        Open();
        // The names in this test are long enough to be saved, so the empty folder at the end is
        // due to cancelling and not to the length check.
        EnterName(QStringLiteral("Never saved"));
        QTest::keyClick(Find<QLineEdit>("TaskName"), Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible()) << "Enter does not close the dialog";

        QTest::mouseClick(Find<QPushButton>("CancelBT"), Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Rejected);

        Open();
        EnterName(QStringLiteral("Never saved by Escape"));
        QTest::keyClick(Find<QLineEdit>("TaskName"), Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible()) << "Escape cancels";
        EXPECT_EQ(dialog->result(), QDialog::Rejected);

        Open();
        EnterName(QStringLiteral("Never saved either"));
        // close() takes the path of the window's close box, and the dialog must report it as a
        // rejection just like Cancel.
        EXPECT_TRUE(dialog->close());
        EXPECT_EQ(dialog->result(), QDialog::Rejected);

        // Checked once for the three ways together, since none of them may write a file, add a
        // task or show a box.
        EXPECT_TRUE(DataFolderIsEmpty());
        EXPECT_EQ(TaskList, nullptr);
        EXPECT_TRUE(boxes.boxes.empty());
    }

    TEST_F(NewTaskFormTest, ShouldSaveATaskWithNoEndDateAsEndingOn31December9999)
    {
        OpenAt(Second);
        EXPECT_FALSE(Find<QCheckBox>("NoEndCB")->isChecked());
        EXPECT_EQ(Find<QCheckBox>("NoEndCB")->text(), QStringLiteral("No end date"));
        EXPECT_FALSE(Control("NoEndCB")->isEnabled()) << "Only Once has no end";
        Choose("RadioButtonWeekly");
        EXPECT_TRUE(Control("NoEndCB")->isEnabled());
        // The box is ticked, cleared and ticked again, so that the end picker is seen to follow it
        // both ways; it must be ticked at the end, when Save reads it.
        Toggle("NoEndCB");
        EXPECT_FALSE(Control("DateTimePicker2")->isEnabled());
        Choose("RadioButtonMonthly");
        EXPECT_FALSE(Control("DateTimePicker2")->isEnabled()) << "the box outlasts a kind";
        Toggle("NoEndCB");
        EXPECT_TRUE(Control("DateTimePicker2")->isEnabled());
        Toggle("NoEndCB");
        EnterName(QStringLiteral("Birthday of Anna"));
        Save();
        const std::vector<TaskRecord> stored = StoredTasks();
        ASSERT_EQ(stored.size(), 1U);
        // No end is stored as an ordinary day number, the last day of the year 9999, in place of
        // the date in the disabled picker.
        EXPECT_EQ(stored[0].endDay, EncodeDate(9999, 12, 31));
        EXPECT_EQ(stored[0].startDay, Start);
    }

    // `end` is put into the end picker, `more` holds further steps and does nothing unless given,
    // and `asked` tells whether Save must ask first.
    struct NoDayCase {
        const char* title;
        const char* radioButton;
        DayNumber end;
        std::vector<const char*> untick; // weekday boxes to uncheck
        bool asked;
        std::function<void(NewTaskFormTest&)> more = [](NewTaskFormTest&) {};
    };

    TEST_F(NewTaskFormTest, ShouldAskBeforeSavingATaskThatOccursOnNoDaySavingOnlyOnYes)
    {
        // In January 2008 the last Tuesday is the 29th and the last day the 31st, so ends on the
        // 28th and the 30th leave no day. The 3rd Tuesday is the start itself, and one day is
        // enough not to be asked. Start + 364 is 13 January 2009, before the first anniversary,
        // yet the yearly task still has its start. Only Once ignores the end.
        const NoDayCase cases[] = {
            { "end before start", "RadioButtonDaily", Start - 1, {}, true },
            { "no weekday ticked", "RadioButtonDaily", Start + 365,
                { "SunCK", "MonCK", "TueCK", "WedCK", "ThuCK", "FriCK", "SatCK" }, true },
            { "the last Tuesday, none before the end", "RadioButtonOnThe", EncodeDate(2008, 1, 28),
                {}, true, [](NewTaskFormTest& t) { t.PickEntry("What1ST2ND3RD4TH", 4); } },
            { "the 3rd Tuesday, its start", "RadioButtonOnThe", Start, {}, false },
            { "the month's last day, none before the end", "RadioButtonMonthly",
                EncodeDate(2008, 1, 30), {}, true,
                [](NewTaskFormTest& t) { t.Toggle("LastDayCB"); } },
            { "yearly, on its start only", "RadioButtonYearly", Start + 364, {}, false },
            { "monthly ending on its start", "RadioButtonMonthly", Start, {}, false },
            { "once, whatever the end", "RadioButtonOnce", Start - 1, {}, false },
        };
        for (const NoDayCase& c : cases) {
            // Cases that are not asked about run with both answers too, and must be saved without
            // using either.
            for (const MessageResult answer : { MessageResult::No, MessageResult::Yes }) {
                BoxRecorder recorder({ answer });
                OpenAt(Second);
                Choose(c.radioButton);
                for (const char* box : c.untick)
                    Toggle(box);
                c.more(*this);
                // Set from the program and not by keys, since the picker is disabled under Only
                // Once.
                Find<QDateEdit>("DateTimePicker2")->setDate(DayNumberToQDate(c.end));
                EnterName(QStringLiteral("Nowhere to be seen"));
                Save();
                const bool written = std::filesystem::exists(DataFile("tasks.tsk"));
                if (!c.asked) {
                    EXPECT_TRUE(recorder.boxes.empty()) << c.title;
                    EXPECT_TRUE(written) << c.title;
                } else {
                    ASSERT_EQ(recorder.boxes.size(), 1U) << c.title;
                    const MessageBoxRequest& box = recorder.boxes[0];
                    EXPECT_EQ(box.text,
                        QStringLiteral("This task does not occur on any day. Save it anyway?"));
                    EXPECT_EQ(box.buttons, MessageButtons::YesNo);
                    EXPECT_EQ(box.defaultButton, MessageResult::No);
                    // No must leave the file, the list and the dialog as they were before Save;
                    // Yes saves the task and closes the dialog.
                    EXPECT_EQ(written, answer == MessageResult::Yes) << c.title;
                    EXPECT_EQ(TasksInMemory(), answer == MessageResult::Yes ? 1 : 0) << c.title;
                    EXPECT_EQ(dialog->isVisible(), answer == MessageResult::No) << c.title;
                }
                dialog.reset();
                ResetTaskListForTesting();
                // The whole folder goes, because a saved case leaves a memo beside the task file;
                // the next round uses the same id and must find neither.
                std::filesystem::remove_all(ProgramFolder / "Data");
                std::filesystem::create_directory(ProgramFolder / "Data");
            }
        }
    }

    TEST_F(NewTaskFormTest, ShouldWarnAboutTheNameBeforeAskingAboutTheDays)
    {
        Open();
        Choose("RadioButtonDaily");
        // The end before the start would bring the question about the days, and the name is too
        // short as well. Exactly one box, with the caption of the name warning, shows which check
        // runs first.
        Find<QDateEdit>("DateTimePicker2")->setDate(DayNumberToQDate(Start - 1));
        EnterName(QStringLiteral("Dent"));
        Save();
        ASSERT_EQ(boxes.boxes.size(), 1U);
        EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("Warning"));
        EXPECT_TRUE(DataFolderIsEmpty());
    }

    TEST(DatePicker, ShouldStartThePopUpWeekOnSundayWhateverTheLocale)
    {
        // A default-constructed QLocale is the current default, kept here to be put back.
        const QLocale before;
        // Must come before the widgets are created, as they take the default locale when
        // constructed.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // weeks start on Monday
        QWidget parent;
        QDateEdit* picker = CreateDatePicker("DateTimePicker1", &parent);
        const Qt::DayOfWeek localeFirst = picker->locale().firstDayOfWeek();
        const Qt::DayOfWeek pickerFirst = picker->calendarWidget()->firstDayOfWeek();
        // Restored before the ASSERT, which could leave the test early with the German default
        // still in force.
        QLocale::setDefault(before);
        // Makes sure that the locale did reach the picker; otherwise a Sunday start might come
        // from the locale and would prove nothing.
        ASSERT_EQ(localeFirst, Qt::Monday);
        EXPECT_EQ(pickerFirst, Qt::Sunday);
    }

} // namespace
} // namespace tallowin::testing
