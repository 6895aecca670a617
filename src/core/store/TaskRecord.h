// The persistent record of one task: exactly 440 bytes in the task file, little-endian.
#pragma once

#include "core/store/Dates.h"

#include <array>
#include <cstddef>
#include <cstdint>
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

struct TaskRecord {
    std::int32_t id = 0; // seconds since 1970 when the task was created; names its memo file
    char name[TaskNameField] = {}; // Windows-1252, NUL-terminated, zero after the terminator
    std::uint8_t reservedByte = 0; // always written 0
    std::uint8_t padding[2] = {}; // always written 0
    DayNumber startDay = 0;
    DayNumber endDay = 0; // unused by Once
    std::int8_t kind = 0; // an OccurrenceKind; any other value never occurs
    std::uint8_t weekDays = 0; // Daily: bit 0 Sunday .. bit 6 Saturday
    std::int8_t weekOrdinal = 0; // OnThe: 1..4
    std::int8_t ordinalWeekday = 0; // OnThe: 1 = Sunday .. 7 = Saturday
    std::int32_t reservedInt = 0; // carried unchanged from the file
    std::uint8_t reservedTail[384] = {}; // never kept; written as zeros

    std::string_view Name() const; // up to the terminator, never beyond the field
    // Stores up to 32 bytes of `name` and zeroes the rest of the field.
    void SetName(std::string_view name);
};

static_assert(offsetof(TaskRecord, id) == 0);
static_assert(offsetof(TaskRecord, name) == 4);
static_assert(offsetof(TaskRecord, reservedByte) == 37);
static_assert(offsetof(TaskRecord, padding) == 38);
static_assert(offsetof(TaskRecord, startDay) == 40);
static_assert(offsetof(TaskRecord, endDay) == 44);
static_assert(offsetof(TaskRecord, kind) == 48);
static_assert(offsetof(TaskRecord, weekDays) == 49);
static_assert(offsetof(TaskRecord, weekOrdinal) == 50);
static_assert(offsetof(TaskRecord, ordinalWeekday) == 51);
static_assert(offsetof(TaskRecord, reservedInt) == 52);
static_assert(offsetof(TaskRecord, reservedTail) == 56);
static_assert(sizeof(TaskRecord) == TaskRecordSize);

// Whether the task may occur on more than one day: every kind but Once, also a kind this
// program does not know, since changing or deleting it may then touch many days.
inline bool IsRecurring(const TaskRecord& record)
{
    return record.kind != static_cast<std::int8_t>(OccurrenceKind::Once);
}

using TaskRecordBytes = std::array<unsigned char, TaskRecordSize>;

// The record as the file holds it: the name cut at its terminator (at most 32 characters),
// reservedByte, padding and reservedTail zero.
TaskRecordBytes EncodeTaskRecord(const TaskRecord& record);
// Reads a record from 440 bytes; a name without a terminator is cut to 32 characters and
// the kept-nothing fields (reservedByte, padding, reservedTail) come back zero.
TaskRecord DecodeTaskRecord(std::span<const unsigned char, TaskRecordSize> bytes);
// The same into a record whose reservedByte, padding and reservedTail are already zero.
void DecodeTaskRecordInto(std::span<const unsigned char, TaskRecordSize> bytes, TaskRecord& record);

} // namespace tallowin
