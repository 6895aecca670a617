// The persistent record of one task: exactly 440 bytes in the task file, little-endian.
#pragma once

#include "core/store/Dates.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace tallowin {

enum class OccurrenceKind : std::int8_t {
    Once = 0,
    Daily = 1,
    Weekly = 2,
    Monthly = 3,
    OnThe = 4,
    Yearly = 5
};

inline constexpr std::size_t TaskRecordSize = 440;
inline constexpr std::size_t TaskNameField = 33; // 32 characters and the terminator
inline constexpr std::size_t MaxTaskNameLength = TaskNameField - 1;

// Most skipped days one task keeps: as many as the record's tail holds.
inline constexpr std::size_t MaxSkippedDays = 96;

// Bytes 56 to 439 of a record, 96 day numbers of which the first skipCount are in use. Held
// apart from the record, and only while some of them is not zero: in almost every task all are,
// and a record without them takes 64 bytes in place of 440. Reads as 96 days either way.
class SkippedDayTail {
public:
    SkippedDayTail() = default;
    SkippedDayTail(const SkippedDayTail& other);
    SkippedDayTail& operator=(const SkippedDayTail& other);
    SkippedDayTail(SkippedDayTail&&) noexcept = default;
    SkippedDayTail& operator=(SkippedDayTail&&) noexcept = default;
    ~SkippedDayTail() = default;

    [[nodiscard]] const DayNumber* data() const { return days_ ? days_->data() : Zeros.data(); }
    [[nodiscard]] static constexpr std::size_t size() { return MaxSkippedDays; }
    [[nodiscard]] const DayNumber* begin() const { return data(); }
    [[nodiscard]] const DayNumber* end() const { return data() + size(); }
    DayNumber operator[](std::size_t i) const { return data()[i]; }
    // Whether the days are held apart (some of them was not zero when last set).
    [[nodiscard]] bool Held() const { return days_ != nullptr; }

    // The days to change in place; holds them apart from now on.
    DayNumber* Change();
    // Lets go of the days when every one is zero.
    void Trim();
    // Takes the days from the file's bytes 56 to 439 (little-endian).
    void Decode(std::span<const unsigned char, MaxSkippedDays * sizeof(DayNumber)> bytes);
    // Writes them there, zeros when no day is held.
    void Encode(std::span<unsigned char, MaxSkippedDays * sizeof(DayNumber)> bytes) const;

private:
    using Days = std::array<DayNumber, MaxSkippedDays>;
    static constexpr Days Zeros {};
    std::unique_ptr<Days> days_;
};

// The recurrence extensions live where the original format keeps zeros (bytes 37 to 39 and the
// tail from 56), so a record without them is byte for byte the original one, and a reader that
// knows only the six kinds sees the stored kind and ordinal: the same task or a superset of it
// (every N weeks reads as weekly, the last Friday as the fourth, skipped days as occurring).
// Every byte of these fields is kept as read, also bits this program does not know.
struct TaskRecord {
    std::int32_t id = 0; // seconds since 1970 when the task was created; names its memo file
    char name[TaskNameField] = {}; // Windows-1252, NUL-terminated, zero after the terminator
    std::uint8_t recurFlags = 0; // RecurFlag bits; unknown bits kept
    std::uint8_t interval = 0; // every N weeks, months or years; 0 and 1 both mean every one
    std::uint8_t skipCount = 0; // skipped days in use; read as at most MaxSkippedDays
    DayNumber startDay = 0;
    DayNumber endDay = 0; // unused by Once; NoEndDay: open
    std::int8_t kind = 0; // an OccurrenceKind; any other value never occurs
    std::uint8_t weekDays = 0; // Daily: bit 0 Sunday .. bit 6 Saturday
    std::int8_t weekOrdinal = 0; // OnThe: 1..4 (4 when RecurFlag::LastWeekday is set)
    std::int8_t ordinalWeekday = 0; // OnThe: 1 = Sunday .. 7 = Saturday
    std::int32_t reservedInt = 0; // carried unchanged from the file
    SkippedDayTail skipped {}; // the first skipCount: days a recurring task skips

    [[nodiscard]] std::string_view Name() const; // up to the terminator, never beyond the field
    // Stores up to 32 bytes of `name` and zeroes the rest of the field.
    void SetName(std::string_view name);
};

// The record's fields in the file: id at 0, name at 4, the extension bytes at 37 to 39, the
// dates at 40 and 44, the rule's four bytes at 48, reservedInt at 52 and the tail at 56.
inline constexpr std::size_t SkippedDaysOffset = 56;
static_assert(SkippedDaysOffset + MaxSkippedDays * sizeof(DayNumber) == TaskRecordSize);

// Whether the task may occur on more than one day: every kind but Once, also a kind this
// program does not know, since changing or deleting it may then touch many days.
inline bool IsRecurring(const TaskRecord& record)
{
    return record.kind != static_cast<std::int8_t>(OccurrenceKind::Once);
}

// Bits of TaskRecord::recurFlags.
namespace RecurFlag {
    inline constexpr std::uint8_t LastWeekday = 0x01; // OnThe: the month's last such weekday
    inline constexpr std::uint8_t LastDayOfMonth = 0x02; // Monthly: every month's last day
    // Monthly: a month that lacks the first date's day has it on its last day instead.
    inline constexpr std::uint8_t OrLastDay = 0x04;
} // namespace RecurFlag

// The end date of a task without end: the last date the format holds, 31 December 9999.
inline constexpr DayNumber NoEndDay = 2958465;
inline constexpr int MaxInterval = 99; // the largest "every N" this program stores

inline bool HasNoEnd(const TaskRecord& record)
{
    return record.endDay >= NoEndDay;
}

// Every how many weeks (Daily, Weekly), months (Monthly, OnThe) or years (Yearly): 1 or more.
inline int IntervalOf(const TaskRecord& record)
{
    return record.interval > 1 ? record.interval : 1;
}

// Stores "every `n`"; false, with nothing changed, outside 1..MaxInterval. Every one is stored
// as 0, as the original format has it.
bool SetInterval(TaskRecord& record, int n);

// Whether any extension field is set; a record without is read by the original rules alone.
inline bool HasRecurrenceExtensions(const TaskRecord& record)
{
    return (record.recurFlags | record.interval | record.skipCount) != 0;
}

std::span<const DayNumber> SkippedDays(const TaskRecord& record);
bool IsSkippedDay(const TaskRecord& record, DayNumber day);

enum class SkipChange {
    Done,
    Unchanged, // already skipped (SkipDay) or not skipped (RestoreDay)
    Full, // MaxSkippedDays are skipped already; nothing changed
};
// Adds `day` to the skipped days, kept in ascending order.
SkipChange SkipDay(TaskRecord& record, DayNumber day);
// Takes `day` off the skipped days; the freed slot becomes zero.
SkipChange RestoreDay(TaskRecord& record, DayNumber day);

using TaskRecordBytes = std::array<unsigned char, TaskRecordSize>;

// The record as the file holds it: the name cut at its terminator (at most 32 characters).
TaskRecordBytes EncodeTaskRecord(const TaskRecord& record);
// The same into `out`, every byte of it written.
void EncodeTaskRecordInto(const TaskRecord& record, std::span<unsigned char, TaskRecordSize> out);
// Bytes 0 to 55 of the same: every field but the skipped days.
void EncodeTaskRecordHead(
    const TaskRecord& record, std::span<unsigned char, SkippedDaysOffset> out);
// Reads a record from 440 bytes; a name without a terminator is cut to 32 characters.
TaskRecord DecodeTaskRecord(std::span<const unsigned char, TaskRecordSize> bytes);
void DecodeTaskRecordInto(std::span<const unsigned char, TaskRecordSize> bytes, TaskRecord& record);

} // namespace tallowin
