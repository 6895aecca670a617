#include "core/month/CheckMarks.h"

#include "core/workspace/Workspace.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

namespace tallowin {

std::string CheckFileName(DateTime date)
{
    const CivilDate c = DecodeDate(DayOf(date));
    char name[32];
    std::snprintf(name, sizeof name, "CK%02d01%04d.cks", c.month, c.year);
    return name;
}

std::vector<unsigned char> EncodeCheckMarks(std::span<const CheckMarkRecord> records)
{
    std::vector<unsigned char> bytes;
    bytes.reserve(records.size() * CheckMarkRecordSize);
    for (const CheckMarkRecord& r : records)
        for (const std::int32_t v : { r.cell, r.taskId })
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back(static_cast<unsigned char>(static_cast<std::uint32_t>(v) >> shift));
    return bytes;
}

std::vector<CheckMarkRecord> DecodeCheckMarks(std::span<const unsigned char> bytes)
{
    auto int32At = [&](std::size_t at) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[at])
            | static_cast<std::uint32_t>(bytes[at + 1]) << 8
            | static_cast<std::uint32_t>(bytes[at + 2]) << 16
            | static_cast<std::uint32_t>(bytes[at + 3]) << 24);
    };
    const std::size_t count = std::min(bytes.size() / CheckMarkRecordSize, MaxCheckMarkRecords);
    std::vector<CheckMarkRecord> records(count);
    for (std::size_t i = 0; i < count; ++i)
        records[i] = { int32At(i * CheckMarkRecordSize), int32At(i * CheckMarkRecordSize + 4) };
    return records;
}

std::vector<int> CellListsView::TickedItems(int cell) const
{
    std::vector<int> ticked;
    for (int item = 0, n = ItemCount(cell); item < n; ++item)
        if (IsChecked(cell, item))
            ticked.push_back(item);
    return ticked;
}

std::vector<CheckMarkRecord> CollectCheckMarks(const CellListsView& lists)
{
    std::vector<CheckMarkRecord> records;
    for (int cell = 0; cell < CellCount; ++cell)
        for (const int item : lists.TickedItems(cell))
            records.push_back({ cell, lists.TaskId(cell, item) });
    return records;
}

void ApplyCheckMarks(CellListsView& lists, std::span<const CheckMarkRecord> records)
{
    // A cell with a few records is searched from its first item for each; a cell with many
    // has its ids indexed once (first item wins), so a whole file applies in linear time.
    // Justified by bench_core ApplyEveryTick (many per cell) and bench_ui BM_NavigateAndPaint
    // (one per cell).
    std::array<int, CellCount> recordsOfCell {};
    for (const CheckMarkRecord& r : records)
        if (r.cell >= 0 && r.cell < CellCount)
            ++recordsOfCell[static_cast<std::size_t>(r.cell)];

    std::array<std::unordered_map<std::int32_t, int>, CellCount> firstItemOfId;
    std::array<bool, CellCount> indexed {};
    for (const CheckMarkRecord& r : records) {
        if (r.cell < 0 || r.cell >= CellCount)
            continue;
        const auto cell = static_cast<std::size_t>(r.cell);
        const int count = lists.ItemCount(r.cell);
        if (recordsOfCell[cell] < CheckMarksIndexedFrom) {
            for (int item = 0; item < count; ++item) {
                if (lists.TaskId(r.cell, item) == r.taskId) {
                    lists.SetChecked(r.cell, item, true);
                    break;
                }
            }
            continue;
        }
        if (!indexed[cell]) {
            for (int item = count - 1; item >= 0; --item)
                firstItemOfId[cell][lists.TaskId(r.cell, item)] = item;
            indexed[cell] = true;
        }
        if (const auto found = firstItemOfId[cell].find(r.taskId);
            found != firstItemOfId[cell].end())
            lists.SetChecked(r.cell, found->second, true);
    }
}

std::vector<CheckMarkRecord> ReadCheckMarks(
    const std::filesystem::path& path, std::string* error, std::size_t maxRecords)
{
    // Read at most the records that will be used.
    const ReadResult read
        = ReadFileWhole(path, std::min(maxRecords, MaxCheckMarkRecords) * CheckMarkRecordSize);
    if (read.state == InputFile::State::Refused && error)
        *error = read.error;
    return DecodeCheckMarks(read.bytes);
}

std::size_t MonthCheckMarkLimit()
{
    return static_cast<std::size_t>(CellCount) * CountTasks(TaskList);
}

namespace {
    // The records of a file longer than the month can use, streamed: only those that can mark
    // an item (a cell of the grid, a task of TaskList) are kept, each once, until every such
    // pair is found or MaxCheckMarkRecords records were read. Records of tasks deleted since
    // the file was written are passed over instead of pushing out the ticks after them.
    std::vector<CheckMarkRecord> ReadUsableCheckMarks(
        const std::filesystem::path& path, std::size_t limit, std::string* error)
    {
        std::unordered_set<std::int32_t> ids;
        for (const cTask* t = FirstTask(TaskList); t; t = t->next)
            ids.insert(t->record.id);
        std::unordered_set<std::uint64_t> seen;
        std::vector<CheckMarkRecord> kept;
        InputFile file(path);
        std::vector<unsigned char> buffer(std::size_t { 1 } << 16);
        std::size_t have = 0; // bytes in the buffer, a piece of a record at most after decoding
        for (std::size_t records = 0; kept.size() < limit && records < MaxCheckMarkRecords;) {
            const std::optional<std::size_t> got
                = file.Read(std::span(buffer).subspan(have, buffer.size() - have));
            if (!got) {
                if (error)
                    *error = file.Error();
                return {};
            }
            if (*got == 0)
                break;
            have += *got;
            const std::size_t whole = have / CheckMarkRecordSize * CheckMarkRecordSize;
            for (const CheckMarkRecord& r : DecodeCheckMarks(std::span(buffer).first(whole))) {
                if (kept.size() == limit || records++ == MaxCheckMarkRecords)
                    break;
                const auto key = (std::uint64_t { static_cast<std::uint32_t>(r.cell) } << 32)
                    | static_cast<std::uint32_t>(r.taskId);
                if (r.cell >= 0 && r.cell < CellCount && ids.contains(r.taskId)
                    && seen.insert(key).second)
                    kept.push_back(r);
            }
            std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(whole),
                buffer.begin() + static_cast<std::ptrdiff_t>(have), buffer.begin());
            have -= whole;
        }
        return kept;
    }
} // namespace

namespace {
    // Whether TaskList holds at least `count` tasks, looking at no more of them.
    bool HoldsTasks(std::size_t count)
    {
        const cTask* task = FirstTask(TaskList);
        for (; count > 0 && task; --count)
            task = task->next;
        return count == 0;
    }
} // namespace

std::vector<CheckMarkRecord> ReadMonthCheckMarks(
    const std::filesystem::path& path, std::string* error)
{
    // A month's file holds a few ticks as a rule, and walking a list of many tasks to count
    // them costs more than reading it. When the list holds a task for every CellCount records
    // the file's size tells of, the file is within the limit; only the tasks needed are
    // counted. The size is a hint (a missing file has none): a file longer than it said is
    // read again within the whole limit.
    constexpr std::uintmax_t HintedBytes = 4096 * CheckMarkRecordSize;
    constexpr std::uintmax_t CellBytes = CellCount * CheckMarkRecordSize;
    std::error_code failed;
    std::uintmax_t size = std::filesystem::file_size(path, failed);
    size = failed ? 0 : size;
    std::optional<std::size_t> reached;
    if (const auto tasks = static_cast<std::size_t>((size + CellBytes - 1) / CellBytes);
        size <= HintedBytes && HoldsTasks(tasks))
        reached = tasks * CellCount;
    std::size_t limit = reached ? *reached : MonthCheckMarkLimit();
    ReadResult read
        = ReadFileWhole(path, std::min(limit, MaxCheckMarkRecords) * CheckMarkRecordSize);
    if (read.state != InputFile::State::Refused && read.more && reached) {
        limit = MonthCheckMarkLimit();
        read = ReadFileWhole(path, std::min(limit, MaxCheckMarkRecords) * CheckMarkRecordSize);
    }
    if (read.state == InputFile::State::Refused) {
        if (error)
            *error = read.error;
        return {};
    }
    if (!read.more)
        return DecodeCheckMarks(read.bytes);
    return ReadUsableCheckMarks(path, limit, error);
}

FileResult WriteCheckMarks(
    const std::filesystem::path& path, std::span<const CheckMarkRecord> records)
{
    if (records.empty())
        return RemoveFileIfPresent(path);
    return WriteFileWhole(path, EncodeCheckMarks(records));
}

FileResult SaveMonthChecks(const CellListsView& lists, DateTime date)
{
    return WriteCheckMarks(DataPath(CheckFileName(date)), CollectCheckMarks(lists));
}

void LoadMonthChecks(CellListsView& lists, DateTime date)
{
    const std::vector<CheckMarkRecord> records = ReadMonthCheckMarks(DataPath(CheckFileName(date)));
    ApplyCheckMarks(lists, records);
}

int CellLists::ItemCount(int cell) const
{
    return static_cast<int>(cells.at(static_cast<std::size_t>(cell)).size());
}

std::string CellLists::Text(int cell, int item) const
{
    return cells.at(static_cast<std::size_t>(cell)).at(static_cast<std::size_t>(item)).text;
}

bool CellLists::IsChecked(int cell, int item) const
{
    return cells.at(static_cast<std::size_t>(cell)).at(static_cast<std::size_t>(item)).checked;
}

void CellLists::SetChecked(int cell, int item, bool checked)
{
    cells.at(static_cast<std::size_t>(cell)).at(static_cast<std::size_t>(item)).checked = checked;
}

} // namespace tallowin
