// Ticks kept per day across months and restarts, closing the program, the calendar named by
// the setting, and files that cannot be read or written.
#include "core/month/CheckMarks.h"
#include "core/store/Calenderclasses.h"
#include "ui/month/MonthGrid.h"
#include "ui/support/BoxRecorder.h"
#include "ui/support/MainFormFixture.h"

#include <QPushButton>
#include <fstream>
#include <sys/inotify.h>
#include <unistd.h>

namespace tallowin::testing {
namespace {

    using TicksTest = MainFormTest;
    // The id each tick record must carry to mark this task, so a record read back from disk can be
    // compared with it.
    constexpr std::int32_t WalkId = 1187000001;
    // Cells count from 0 with Sunday first. 1 August 2007 is a Wednesday, cell 3, so day d sits in
    // cell d + 2 and the 3rd, a Friday, in cell 5.
    constexpr int Cell3rdAugust2007 = 3 + 2;

    // A file that cannot be opened gives no bytes here, not an error.
    std::vector<CheckMarkRecord> RecordsIn(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        const std::vector<unsigned char> bytes(
            (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return DecodeCheckMarks(bytes);
    }

    // A cell appears once for each ticked row, in ascending order, so two ticks on one day give
    // its cell twice. The list pointers are followed unchecked: call it only while a form is open.
    std::vector<int> TickedCells()
    {
        std::vector<int> cells;
        for (int cell = 0; cell < CellCount; ++cell) {
            const CheckListBox* list = DayCell[static_cast<std::size_t>(cell)].list;
            for (int row = 0; row < list->Count(); ++row)
                if (list->IsChecked(row))
                    cells.push_back(cell);
        }
        return cells;
    }

    TEST_F(TicksTest, ShouldKeepATickOnItsDayAfterNextPreviousAndARestart)
    {
        WriteTaskFile({ EveryDayTask("Walk the dog", WalkId) });
        OpenForm();
        ShowMonthOf(2007, 8);
        ClickTickBox(Cell3rdAugust2007, 0);
        ASSERT_EQ(TickedCells(), std::vector<int> { Cell3rdAugust2007 });

        Click(Find<QPushButton>("MonthNextBT"));
        // The record holds the cell, 5, not the day of the month, 3.
        EXPECT_EQ(RecordsIn(DataFile("Default-CK08012007.cks")),
            (std::vector<CheckMarkRecord> { { Cell3rdAugust2007, WalkId } }));
        EXPECT_TRUE(TickedCells().empty()) << "September has no ticks";
        Click(Find<QPushButton>("MonthPrevBT"));
        EXPECT_EQ(TickedCells(), std::vector<int> { Cell3rdAugust2007 });

        ASSERT_TRUE(CloseForm());
        // The old form goes before the new one opens, so the tick found below has to come from the
        // file.
        form.reset();
        OpenForm();
        ShowMonthOf(2007, 8);
        EXPECT_EQ(TickedCells(), std::vector<int> { Cell3rdAugust2007 });
    }

    TEST_F(TicksTest, ShouldRemoveTheMonthsFileWhenItsLastTickIsCleared)
    {
        WriteTaskFile({ EveryDayTask("Walk the dog", WalkId) });
        OpenForm();
        ShowMonthOf(2007, 8);
        ClickTickBox(Cell3rdAugust2007, 0);
        // Going to September and back puts the tick on disk first; without that there would be no
        // file whose removal could be seen. The second click on the same box then clears the tick.
        Click(Find<QPushButton>("MonthNextBT"));
        Click(Find<QPushButton>("MonthPrevBT"));
        ClickTickBox(Cell3rdAugust2007, 0);
        Click(Find<QPushButton>("MonthNextBT"));
        EXPECT_FALSE(std::filesystem::exists(DataFile("Default-CK08012007.cks")));
    }

    // The names of the files renamed into a folder or removed from it, in the order it happened.
    class FolderWatch {
    public:
        // Non-blocking, so that reading an empty queue fails at once and ends the loop in Changes
        // instead of waiting for an event.
        explicit FolderWatch(const std::filesystem::path& folder)
            : fd_(inotify_init1(IN_NONBLOCK))
        {
            // A file written under a temporary name and renamed is reported once, by its final
            // name; creating or writing a file is not reported.
            inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_DELETE);
        }
        ~FolderWatch() { ::close(fd_); }
        // Reading empties the queue, so a second call returns only what happened since the first.
        std::vector<std::string> Changes() const
        {
            std::vector<std::string> names;
            alignas(inotify_event) char buffer[8192];
            for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
                for (char* p = buffer; p < buffer + n;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(p);
                    // An event about the watched folder itself has no name and a len of 0.
                    names.emplace_back(event->len ? event->name : "");
                    // len includes the zero bytes that pad the name. "Default-CK08012007.cks" is
                    // 22 characters, padded to 32, so with the 16-byte header the next event
                    // starts 48 bytes on.
                    p += sizeof(inotify_event) + event->len;
                }
            return names;
        }

    private:
        int fd_;
    };

    TEST_F(TicksTest, ShouldWriteTheTicksBeforeTheTaskFileOnClose)
    {
        WriteTaskFile({ EveryDayTask("Walk the dog", WalkId) });
        OpenForm();
        ShowMonthOf(2007, 8);
        ClickTickBox(Cell3rdAugust2007, 0);
        AppendTask(EveryDayTask("Feed the cat", 2)); // a change, so the task file is written too
        // Started just before closing, so that the files set up earlier are not among the changes.
        const FolderWatch watch(Folder() / "Data");
        ASSERT_TRUE(CloseForm());
        EXPECT_EQ(watch.Changes(),
            (std::vector<std::string> { "Default-CK08012007.cks", "Default-tasks.tsk" }));
        EXPECT_EQ(TaskList, nullptr);
    }

    TEST_F(TicksTest, ShouldDeleteTheTaskFileWhenTheListIsEmptyOnClose)
    {
        WriteTaskFile({ EveryDayTask("Walk the dog", WalkId) });
        OpenForm();
        RemoveTask(TaskList); // as deleting the calendar's last task does
        ASSERT_TRUE(CloseForm());
        EXPECT_FALSE(std::filesystem::exists(DataFile("Default-tasks.tsk")));
    }

    TEST_F(TicksTest, ShouldNameTheFilesWithALeadingDashWhenTheSettingIsEmpty)
    {
        SetDefaultCalendarSetting(QString());
        // The empty calendar name leaves only the dash before "tasks.tsk".
        WriteTaskFile({ EveryDayTask("Walk the dog", WalkId) }, "");
        OpenForm();
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Tallowin - "));
        ShowMonthOf(2007, 8);
        ASSERT_EQ(List(Cell3rdAugust2007)->Count(), 1);
        ClickTickBox(Cell3rdAugust2007, 0);
        Click(Find<QPushButton>("MonthNextBT"));
        EXPECT_TRUE(std::filesystem::exists(DataFile("-CK08012007.cks")));
        ASSERT_TRUE(CloseForm());
        EXPECT_TRUE(std::filesystem::exists(DataFile("-tasks.tsk")));
        // An empty setting must not fall back to the Default calendar.
        EXPECT_FALSE(std::filesystem::exists(DataFile("Default-tasks.tsk")));
    }

    TEST_F(TicksTest, ShouldOpenTheCalendarTheSettingNames)
    {
        SetDefaultCalendarSetting(QStringLiteral("Work"));
        WriteTaskFile({ EveryDayTask("Walk the dog", WalkId) }, "Work");
        OpenForm();
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Tallowin - Work"));
        ShowMonthOf(2007, 8);
        EXPECT_EQ(List(Cell3rdAugust2007)->Count(), 1);
    }

    TEST_F(TicksTest, ShouldLeaveATaskFileThatCannotBeReadAsItIs)
    {
        const auto taskFile = DataFile("Default-tasks.tsk");
        // One record more than the limit, the smallest whole number of records that is too many.
        const std::uintmax_t tooLarge = (MaxTaskFileRecords + 1) * TaskRecordSize;
        {
            std::ofstream(taskFile, std::ios::binary).put('x');
        }
        // Growing the one-byte file sets its size without writing all those records.
        std::filesystem::resize_file(taskFile, tooLarge);
        const MonthLayout now = MonthLayout::Of(Now());
        // Ticks of the current month, the one the form opens on, must outlast a session that has
        // no tasks to match them.
        const auto ticks = DataFile("Default-" + CheckFileName(Now()));
        {
            std::ofstream(ticks, std::ios::binary) << std::string(8, '\0');
        }

        // In place before the form opens, because the warning comes during opening.
        BoxRecorder boxes;
        OpenForm();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].icon, MessageIcon::Warning);
        EXPECT_TRUE(boxes.boxes[0].text.contains(QString::fromStdString(taskFile.string())));
        EXPECT_TRUE(form->TaskFileRefused());
        EXPECT_TRUE(ShownCells().size() == static_cast<std::size_t>(now.daysInMonth));

        // Changing month and closing are when the other tests see files written or deleted; after
        // a refusal both must leave the task file and the ticks alone.
        Click(Find<QPushButton>("MonthNextBT"));
        EXPECT_TRUE(CloseForm());
        EXPECT_EQ(std::filesystem::file_size(taskFile), tooLarge);
        EXPECT_TRUE(std::filesystem::exists(ticks));
        // Still the one box from opening: neither step warned again.
        EXPECT_EQ(boxes.boxes.size(), 1u);
    }

} // namespace
} // namespace tallowin::testing
