/*
 * Builds task records with chosen fields and turns lists of them into task files and back. The
 * records lie end to end with nothing before or between them, so the reader can cut the bytes at
 * multiples of TaskRecordSize.
 */
#include "support/TaskFiles.h"

#include "support/TempFolder.h"

namespace tallowin::testing {

TaskRecord MakeTask(std::int32_t id, const std::string& name, DayNumber start, DayNumber end,
    OccurrenceKind kind, std::uint8_t weekDays, std::int8_t ordinal, std::int8_t weekday)
{
    TaskRecord r;
    r.id = id;
    r.SetName(name);
    r.startDay = start;
    r.endDay = end;
    r.kind = static_cast<std::int8_t>(kind);
    r.weekDays = weekDays;
    r.weekOrdinal = ordinal;
    r.ordinalWeekday = weekday;
    return r;
}

TaskRecord EveryDayTask(const std::string& name, std::int32_t id)
{
    // 0x7f sets the low seven bits of weekDays, one for each day of the week.
    return MakeTask(
        id, name, EncodeDate(2000, 1, 1), EncodeDate(2030, 12, 31), OccurrenceKind::Daily, 0x7f);
}

std::vector<unsigned char> TaskFileBytes(const std::vector<TaskRecord>& tasks)
{
    std::vector<unsigned char> bytes;
    bytes.reserve(tasks.size() * TaskRecordSize);
    for (const TaskRecord& task : tasks) {
        const TaskRecordBytes encoded = EncodeTaskRecord(task);
        bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    return bytes;
}

void WriteTaskFile(const std::filesystem::path& path, const std::vector<TaskRecord>& tasks)
{
    WriteBytes(path, TaskFileBytes(tasks));
}

std::vector<TaskRecord> ReadTaskFile(const std::filesystem::path& path)
{
    const std::vector<unsigned char> bytes = ReadBytes(path);
    std::vector<TaskRecord> records;
    // Two records and 5 further bytes give the records at 0 and TaskRecordSize; the bound then
    // ends the loop. An empty file gives no records.
    for (std::size_t at = 0; at + TaskRecordSize <= bytes.size(); at += TaskRecordSize)
        records.push_back(DecodeTaskRecord(
            std::span<const unsigned char, TaskRecordSize>(bytes.data() + at, TaskRecordSize)));
    return records;
}

} // namespace tallowin::testing
