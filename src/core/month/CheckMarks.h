// The ticks of one month of a calendar: a file of 8-byte records (cell, task id), cells
// ascending and items in list order, beside the calendar's task file.
#pragma once

#include "core/io/WholeFile.h"
#include "core/month/MonthLayout.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace tallowin {

struct CheckMarkRecord {
    std::int32_t cell = 0; // 0..36
    std::int32_t taskId = 0;
    friend bool operator==(const CheckMarkRecord&, const CheckMarkRecord&) = default;
};

inline constexpr std::size_t CheckMarkRecordSize = 8;
// Files are read up to this many records; the rest is ignored.
inline constexpr std::size_t MaxCheckMarkRecords = std::size_t { 8 } << 20;

// What the check-mark file needs of the grid's 37 lists.
class CellListsView {
public:
    virtual ~CellListsView() = default;
    [[nodiscard]] virtual int ItemCount(int cell) const = 0;
    [[nodiscard]] virtual std::string Text(int cell, int item) const = 0; // an ItemText
    // TaskIdOfItem of the item's text; a view that keeps the id beside the text may give it
    // without building the text.
    [[nodiscard]] virtual std::int32_t TaskId(int cell, int item) const
    {
        return TaskIdOfItem(Text(cell, item));
    }
    [[nodiscard]] virtual bool IsChecked(int cell, int item) const = 0;
    virtual void SetChecked(int cell, int item, bool checked) = 0;
    // The ticked items of a cell, in order; a view that counts its ticks may skip the search
    // of a cell without any, or stop at its last tick.
    [[nodiscard]] virtual std::vector<int> TickedItems(int cell) const;
};

// "CKmmddyyyy.cks" of the first day of the month holding `date`; March 2008 is CK03012008.cks.
std::string CheckFileName(DateTime date);

std::vector<unsigned char> EncodeCheckMarks(std::span<const CheckMarkRecord> records);
// Whole records only; a trailing piece is ignored, and so is anything past MaxCheckMarkRecords.
std::vector<CheckMarkRecord> DecodeCheckMarks(std::span<const unsigned char> bytes);
// The ticked items of the lists, as records in file order.
std::vector<CheckMarkRecord> CollectCheckMarks(const CellListsView& lists);
// Ticks, for each record, the first item of its cell carrying its id. Records whose cell
// lies outside 0..36 or whose id is in no item of the cell have no effect.
void ApplyCheckMarks(CellListsView& lists, std::span<const CheckMarkRecord> records);
// A cell with fewer records than this is searched item by item for each; one with more has
// its items' ids indexed once.
inline constexpr int CheckMarksIndexedFrom = 8;

// Reads a month's file, at most its first `maxRecords` records; a missing file is no records.
// `error` tells why a file that is there could not be read (then there are no records either).
std::vector<CheckMarkRecord> ReadCheckMarks(const std::filesystem::path& path,
    std::string* error = nullptr, std::size_t maxRecords = MaxCheckMarkRecords);
// The most records a month's file can hold for the tasks of TaskList, one tick for each task in
// each cell.
std::size_t MonthCheckMarkLimit();
// Reads a month's file for the tasks of TaskList: a file within MonthCheckMarkLimit records
// whole; a longer one only for the records that can mark an item (a cell of the grid, a task
// of TaskList), each once, stopping when all such pairs are found or after
// MaxCheckMarkRecords records. So a huge file costs bounded memory, and records of tasks
// deleted since the file was written never push out the ticks after them.
std::vector<CheckMarkRecord> ReadMonthCheckMarks(
    const std::filesystem::path& path, std::string* error = nullptr);
// Writes the records whole, or removes the file when there are none.
FileResult WriteCheckMarks(
    const std::filesystem::path& path, std::span<const CheckMarkRecord> records);

// Writes the month's file from the ticks in the lists, or removes it when nothing is ticked.
FileResult SaveMonthChecks(const CellListsView& lists, DateTime date);
// Ticks the items recorded in the month's file. The lists must hold that month.
void LoadMonthChecks(CellListsView& lists, DateTime date);

// A plain in-memory grid of lists, for the terminal and for tests.
class CellLists final : public CellListsView {
public:
    struct Item {
        std::string text;
        bool checked = false;
    };
    std::array<std::vector<Item>, CellCount> cells;

    [[nodiscard]] int ItemCount(int cell) const override;
    [[nodiscard]] std::string Text(int cell, int item) const override;
    [[nodiscard]] bool IsChecked(int cell, int item) const override;
    void SetChecked(int cell, int item, bool checked) override;
};

} // namespace tallowin
