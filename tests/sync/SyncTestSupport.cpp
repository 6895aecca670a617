/*
 * Requests and syncs end through callbacks, so the helpers spin a local event loop until the
 * callback has copied its result out and quit the loop. The open workspace is process-wide state:
 * Open points ProgramFolder, CurrentCalendar and TaskList at one folder, and the editing methods
 * change whatever those name. A test that switches between workspaces must therefore call Open
 * before it edits, while Sync and Describe open their own workspace first. Edits go to disk at
 * once, which lets a later Open, dropping the list in memory, find them again.
 */
#include "SyncTestSupport.h"

#include "core/calendars/CalendarFiles.h"
#include "core/ical/IcalExport.h"
#include "core/month/CheckMarks.h"
#include "core/month/MonthLayout.h"
#include "core/store/Calenderclasses.h"
#include "core/workspace/Workspace.h"
#include "platform/rtf/MemoText.h"

#include <QEventLoop>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace tallowin::testing {

sync::DavReply SendNow(const QString& user, const QString& password, const QByteArray& method,
    const QUrl& url, const QByteArray& body, const sync::DavClient::Headers& headers)
{
    sync::DavClient client(user, password, {});
    sync::DavReply out;
    QEventLoop loop;
    client.Send(method, url, body, headers, [&](const sync::DavReply& reply) {
        out = reply;
        loop.quit();
    });
    // A quit() that comes before exec() is lost, so the reply has to arrive after Send has
    // returned; one delivered inside Send would leave this waiting for good.
    loop.exec();
    return out;
}

Workspace::Workspace()
{
    std::filesystem::create_directory(folder_ / "Data");
}

void Workspace::Open() const
{
    // The old list goes first, and the two globals are set before DataPath is used, because it is
    // given only a file name and takes the place from them.
    ResetTaskListForTesting();
    ProgramFolder = folder_.Path();
    CurrentCalendar = "Default";
    LoadResult loaded;
    LoadTasks(DataPath(TaskFileName), &loaded);
    if (!loaded)
        ADD_FAILURE() << loaded.error;
}

std::int32_t Workspace::Add(
    TaskRecord record, const std::string& memo, const std::vector<DayNumber>& ticks) const
{
    // The record's id is only a proposal, and 0 asks for one from 1000, so callers should use the
    // returned id.
    record.id = FreeTaskId(record.id != 0 ? record.id : 1000);
    AppendTask(record);
    EXPECT_TRUE(SaveTasks(DataPath(TaskFileName)));
    SetMemo(record.id, memo);
    SetTicks(record.id, ticks);
    return record.id;
}

void Workspace::SetMemo(std::int32_t id, const std::string& memo) const
{
    const std::vector<unsigned char> rtf = MemoFilesOfTexts({ memo }).front();
    EXPECT_TRUE(WriteFileWhole(MemoPath(id), rtf));
}

// Replaces the task's ticks in the current calendar, keeping those of other tasks; an empty list
// clears them. A day given twice would be stored twice.
void Workspace::SetTicks(std::int32_t id, const std::vector<DayNumber>& ticks) const
{
    // Every month file loses the task's ticks, then the given days' months gain them.
    std::map<std::filesystem::path, std::vector<CheckMarkRecord>> files;
    for (const auto& entry : std::filesystem::directory_iterator(Data())) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".cks") && BelongsToCalendar(name, CurrentCalendar))
            files[entry.path()] = ReadCheckMarks(entry.path());
    }
    for (auto& [path, records] : files)
        std::erase_if(records, [&](const CheckMarkRecord& r) { return r.taskId == id; });
    for (const DayNumber day : ticks) {
        const CivilDate c = DecodeDate(day);
        // Ticks are kept by month, in a file named after the month's first day: 3 August 2007 goes
        // to the file of 1 August, as cell 5, since the 1st is a Wednesday in cell 3.
        const DateTime first = MakeDateTime(EncodeDate(c.year, c.month, 1), 1.0);
        const std::filesystem::path path = DataPath(CheckFileName(first));
        if (!files.contains(path))
            files[path] = ReadCheckMarks(path);
        files[path].push_back({ MonthLayout::Of(first).CellOfDay(c.day), id });
    }
    // Months that only lost ticks are written too, or the old ticks would stay on disk.
    for (const auto& [path, records] : files)
        EXPECT_TRUE(WriteCheckMarks(path, records));
}

void Workspace::Rename(std::int32_t id, const std::string& name) const
{
    // A failed ASSERT leaves only this method; the calling test goes on.
    cTask* task = FindTask(id);
    ASSERT_NE(task, nullptr);
    task->record.SetName(name);
    EXPECT_TRUE(SaveTasks(DataPath(TaskFileName)));
}

void Workspace::Delete(std::int32_t id) const
{
    cTask* task = FindTask(id);
    ASSERT_NE(task, nullptr);
    RemoveTask(task);
    EXPECT_TRUE(SaveTasks(DataPath(TaskFileName)));
    // The path is built from the id, not from the task, which is already out of the list.
    EXPECT_TRUE(RemoveFileIfPresent(MemoPath(id)));
}

sync::SyncSummary Workspace::Sync(
    const QUrl& url, const sync::DavLimits& limits, const QString& password) const
{
    Open();
    sync::SyncSession session;
    session.SetLimits(limits);
    sync::SyncSummary summary;
    QEventLoop loop;
    // Connected before Start, so that an early end is not missed.
    QObject::connect(&session, &sync::SyncSession::Finished, [&](const sync::SyncSummary& s) {
        summary = s;
        loop.quit();
    });
    session.Start(url, User, password);
    loop.exec();
    return summary;
}

std::vector<std::string> Workspace::Describe() const
{
    // Loading afresh makes the lines tell what is on disk, not unsaved changes in memory.
    Open();
    const ical::TickedDays ticks = ical::ReadTickedDays(TaskList);
    std::vector<std::vector<unsigned char>> memos;
    std::vector<const cTask*> tasks;
    for (const cTask* t = FirstTask(TaskList); t; t = t->next) {
        tasks.push_back(t);
        const ReadResult read = ReadFileWhole(MemoPath(t->record.id), 1 << 24);
        // Pushed for each task, whatever the read gave, so that memos, texts and tasks share their
        // indexes.
        memos.push_back(read.bytes);
    }
    const std::vector<std::string> texts = MemoPlainTexts(memos);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        const TaskRecord& r = tasks[i]->record;
        // Appended piece by piece: GCC 12 takes a long chain of + for an overlapping copy.
        std::string line(r.Name());
        // With kind 1, days 10 to 20, interval 2, memo "hi" and a tick on day 12, a task named
        // Walk reads "Walk | 1 10-20 0 0 0 every 2 | memo hi | ticks 12".
        for (const std::string& piece :
            { std::string(" | "), std::to_string(r.kind), std::string(" "),
                std::to_string(r.startDay), std::string("-"), std::to_string(r.endDay),
                std::string(" "), std::to_string(r.weekDays), std::string(" "),
                std::to_string(r.weekOrdinal), std::string(" "), std::to_string(r.ordinalWeekday),
                std::string(" every "), std::to_string(r.interval), std::string(" | memo "),
                texts[i], std::string(" | ticks") })
            line += piece;
        if (const std::vector<DayNumber>* days = ticks.Of(r.id))
            for (const DayNumber day : *days) {
                line += ' ';
                line += std::to_string(day);
            }
        lines.push_back(std::move(line));
    }
    // Two machines may hold the same tasks in different order; sorted, their lines compare equal.
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::vector<std::int32_t> TasksNamed(const std::string& name)
{
    // Names need not be unique, so the ids come in list order, and none found gives an empty
    // vector.
    std::vector<std::int32_t> ids;
    for (const cTask* t = FirstTask(TaskList); t; t = t->next)
        if (t->record.Name() == name)
            ids.push_back(t->record.id);
    return ids;
}

} // namespace tallowin::testing
