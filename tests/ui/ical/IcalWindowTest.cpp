// File > Export to iCalendar and Import from iCalendar in the main window.
#include "core/month/MonthLayout.h"
#include "ical/IcalTestSupport.h"
#include "support/TempFolder.h"
#include "ui/support/BoxRecorder.h"
#include "ui/support/MainFormFixture.h"
#include "ui/support/ModalDriver.h"

#include <QAction>
#include <QFileDialog>

using namespace tallowin;
using namespace tallowin::testing;

namespace {

// Both tests run a menu command to its end and then look at the result from outside: the cells of
// the shown month and the task file after an import, the bytes of the written file after an
// export.
class IcalWindowTest : public MainFormTest {
protected:
    // Runs the menu command, choosing `path` in its file dialog (none: cancels it).
    void RunWithFile(const char* menuItem, const std::string& path)
    {
        // The driver has to exist before trigger(): the command waits on its modal dialog, so the
        // lambda must already be in place to act while trigger() is still running.
        const ModalDriver<QFileDialog> driver([&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.objectName(), QStringLiteral("IcalFileDialog"));
            if (path.empty())
                return; // the driver cancels it
            dialog.selectFile(QString::fromStdString(path));
            // QFileDialog overrides accept() as a protected slot, so it is called by name through
            // the meta-object.
            QMetaObject::invokeMethod(&dialog, "accept");
        });
        Find<QAction>(QLatin1String(menuItem))->trigger();
    }

    // Compares only the start of each item, so text after the name does not matter. An empty cell
    // gives false.
    bool CellLists(int cell, const QString& name) const
    {
        const QStringList items = Items(cell);
        return std::any_of(
            items.begin(), items.end(), [&](const QString& item) { return item.startsWith(name); });
    }

    TempFolder files;
};

// The index counts within the layout of the given month, so it fits the grid only while
// ShowMonthOf has that same month on screen.
int CellOf(int year, int month, int day)
{
    return MonthLayout::Of(MakeDateTime(EncodeDate(year, month, 1), 1.0)).CellOfDay(day);
}

TEST_F(IcalWindowTest, ShouldImportAnotherProgramsFileAndShowItsEventsOnTheirDays)
{
    // A task from before the import, to show that importing adds to the calendar: it must still be
    // in its cell, and 1 + 4 tasks make the 5 in the file.
    WriteTaskFile({ EveryDayTask("Stretch", 7) });
    OpenForm();
    ShowMonthOf(2026, 12);
    BoxRecorder boxes;
    RunWithFile("ImportIcal1", std::string(TALLOWIN_ICAL_DATA) + "/google-style.ics");

    ASSERT_EQ(boxes.boxes.size(), 1U);
    EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("Import from iCalendar"));
    EXPECT_TRUE(boxes.boxes[0].text.startsWith(QStringLiteral("Imported 4 tasks.\n")))
        << boxes.boxes[0].text.toStdString();
    EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral(
        "Not imported: \"Two Wednesdays\": it falls on several weekdays of the month.")));
    // The month is drawn again with the new tasks on their days.
    EXPECT_TRUE(CellLists(CellOf(2026, 12, 7), QStringLiteral("Late review")));
    // The 7th, 14th and 21st are Mondays in a row; an event wrongly taken as weekly would show up
    // here.
    EXPECT_FALSE(CellLists(CellOf(2026, 12, 14), QStringLiteral("Late review")));
    EXPECT_TRUE(CellLists(CellOf(2026, 12, 21), QStringLiteral("Late review")));
    EXPECT_TRUE(CellLists(CellOf(2026, 12, 10), QStringLiteral("Call at three UTC")));
    EXPECT_TRUE(CellLists(CellOf(2026, 12, 31), QStringLiteral("Rent due")));
    EXPECT_TRUE(CellLists(CellOf(2026, 12, 7), QStringLiteral("Stretch")));
    // Written at once: the task file holds the old task and the four new ones.
    EXPECT_EQ(ReadTaskFile(DataFile("Default-tasks.tsk")).size(), 5U);
    EXPECT_TRUE(CloseForm());
}

TEST_F(IcalWindowTest, ShouldExportTheCalendarSoThatLibicalReadsItsDays)
{
    TaskRecord weekly = MakeTask(31, "Weekly review", EncodeDate(2026, 12, 2),
        EncodeDate(2027, 6, 30), OccurrenceKind::Weekly);
    WriteTaskFile({ weekly, EveryDayTask("Stretch", 7) });
    OpenForm();
    ShowMonthOf(2026, 12);
    ClickTickBox(CellOf(2026, 12, 9), 0); // ticked in the window
    BoxRecorder boxes;
    const std::string path = (files / "out.ics").string();
    RunWithFile("ExportIcal1", path);
    EXPECT_TRUE(boxes.boxes.empty());
    const std::vector<unsigned char> bytes = ReadBytes(path);
    const std::string text(bytes.begin(), bytes.end());
    // The line end right after the date proves that 9 December is the last date of the property.
    EXPECT_NE(text.find("X-TALLOWIN-DONE;VALUE=DATE:20261209\r\n"), std::string::npos);
    icalcomponent* root = icalparser_parse_string(text.c_str());
    ASSERT_TRUE(root);
    icalcomponent* first = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT);
    ASSERT_TRUE(first);
    // The range is wider than the task on both sides, so a day before its start or after its end
    // would be counted too.
    const std::set<DayNumber> days
        = ExpandedDays(first, EncodeDate(2026, 1, 1), EncodeDate(2028, 1, 1));
    // From 2 December to 30 June is 210 days, 30 weeks, which makes 31 Wednesdays with both ends
    // counted.
    EXPECT_EQ(days.size(), 31U); // 2 December 2026 to 30 June 2027, Wednesdays
    EXPECT_EQ(*days.begin(), EncodeDate(2026, 12, 2));
    EXPECT_EQ(*days.rbegin(), EncodeDate(2027, 6, 30));
    // Frees the whole tree, `first` included, so `first` is neither used after this nor freed by
    // itself.
    icalcomponent_free(root);

    // Cancelled: nothing is written.
    std::filesystem::remove(path);
    RunWithFile("ExportIcal1", "");
    // The first export's file was removed above, so a file found here could only come from the
    // cancelled command.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(CloseForm());
}

} // namespace
