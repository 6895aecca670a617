/*
 * Translates task records to and from their fixed little-endian byte layout and edits the parts
 * that have rules of their own: the name, the interval and the skipped days. The skipped days sit
 * in a separately allocated block that is absent while all its entries are zero, and the record's
 * skipCount tells how many leading entries count. Writers obtain the block through Change, and
 * RestoreDay calls Trim afterwards to give up a block that has become all zero. The encoder and
 * decoder use the same offsets and must be changed together.
 */
#include "core/store/TaskRecord.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tallowin {

namespace {
    // Writes the low byte first whatever the host's byte order: 39315 (0x9993) becomes 93 99 00
    // 00.
    void PutInt32(unsigned char* at, std::int32_t value)
    {
        const auto u = static_cast<std::uint32_t>(value);
        at[0] = static_cast<unsigned char>(u);
        at[1] = static_cast<unsigned char>(u >> 8);
        at[2] = static_cast<unsigned char>(u >> 16);
        at[3] = static_cast<unsigned char>(u >> 24);
    }

    std::int32_t GetInt32(const unsigned char* at)
    {
        // Each byte is widened to unsigned before shifting, so a top byte of 128 or more does not
        // shift into a signed int's sign bit.
        const std::uint32_t u = static_cast<std::uint32_t>(at[0])
            | static_cast<std::uint32_t>(at[1]) << 8 | static_cast<std::uint32_t>(at[2]) << 16
            | static_cast<std::uint32_t>(at[3]) << 24;
        return static_cast<std::int32_t>(u);
    }
} // namespace

SkippedDayTail::SkippedDayTail(const SkippedDayTail& other)
    : days_(other.days_ ? std::make_unique<Days>(*other.days_) : nullptr)
{
}

SkippedDayTail& SkippedDayTail::operator=(const SkippedDayTail& other)
{
    // The copy is complete before this object changes, so a failed allocation leaves its days as
    // they were.
    if (this != &other)
        *this = SkippedDayTail(other);
    return *this;
}

DayNumber* SkippedDayTail::Change()
{
    // A new block starts zeroed, so it stands for the same days as the absent one.
    if (!days_)
        days_ = std::make_unique<Days>();
    return days_->data();
}

void SkippedDayTail::Trim()
{
    if (days_ && *days_ == Zeros)
        days_.reset();
}

void SkippedDayTail::Decode(std::span<const unsigned char, MaxSkippedDays * sizeof(DayNumber)> in)
{
    // Almost every record's tail is zero: looked at in words, it is not kept.
    std::uint64_t any = 0;
    // Copying into a word avoids misaligned reads. The tail's size must stay a multiple of eight
    // bytes, or the last copy would run past the span.
    for (std::size_t at = 0; at < in.size(); at += sizeof any) {
        std::uint64_t word = 0;
        std::memcpy(&word, &in[at], sizeof word);
        any |= word;
    }
    if (any == 0) {
        days_.reset();
        return;
    }
    // An existing block is reused; all its entries are overwritten below, so none of the former
    // days remain.
    DayNumber* days = Change();
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(days, in.data(), in.size());
    } else {
        for (std::size_t i = 0; i < MaxSkippedDays; ++i)
            days[i] = GetInt32(&in[4 * i]);
    }
}

void SkippedDayTail::Encode(std::span<unsigned char, MaxSkippedDays * sizeof(DayNumber)> out) const
{
    if (!days_) {
        std::fill(out.begin(), out.end(), 0);
        return;
    }
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out.data(), days_->data(), out.size());
    } else {
        for (std::size_t i = 0; i < MaxSkippedDays; ++i)
            PutInt32(&out[4 * i], (*days_)[i]);
    }
}

std::string_view TaskRecord::Name() const
{
    const char* end = static_cast<const char*>(std::memchr(name, '\0', TaskNameField));
    // The view points into the record and lasts no longer than it. A name without a terminator is
    // cut at the maximum length.
    return { name, end ? static_cast<std::size_t>(end - name) : MaxTaskNameLength };
}

void TaskRecord::SetName(std::string_view value)
{
    // Clearing comes first so that a shorter name leaves nothing of the old one; `value` must
    // therefore not be a view of this record's own name.
    std::memset(name, 0, sizeof name);
    const std::size_t n = std::min(value.size(), MaxTaskNameLength);
    std::memcpy(name, value.data(), n);
    // An embedded NUL ends the name; what follows it must not survive as stray bytes.
    if (char* nul = static_cast<char*>(std::memchr(name, '\0', n)))
        std::memset(nul, 0, sizeof name - static_cast<std::size_t>(nul - name));
}

bool SetInterval(TaskRecord& record, int n)
{
    if (n < 1 || n > MaxInterval)
        return false;
    // An interval of 1 is stored as 0, while 2 and above are stored as they are.
    record.interval = static_cast<std::uint8_t>(n == 1 ? 0 : n);
    return true;
}

std::span<const DayNumber> SkippedDays(const TaskRecord& record)
{
    // Decoding keeps the count byte as the file has it, so it is capped here to keep readers
    // inside the array.
    return { record.skipped.data(), std::min<std::size_t>(record.skipCount, MaxSkippedDays) };
}

bool IsSkippedDay(const TaskRecord& record, DayNumber day)
{
    const std::span<const DayNumber> days = SkippedDays(record);
    // The search is linear because days read from a file need not be sorted.
    return std::find(days.begin(), days.end(), day) != days.end();
}

SkipChange SkipDay(TaskRecord& record, DayNumber day)
{
    const std::span<const DayNumber> days = SkippedDays(record);
    const std::size_t count = days.size();
    if (std::find(days.begin(), days.end(), day) != days.end())
        return SkipChange::Unchanged;
    if (count == MaxSkippedDays)
        return SkipChange::Full;
    // Change may allocate, so the insertion point is sought in the block it returns, not in
    // `days`.
    DayNumber* const begin = record.skipped.Change();
    // Foreign files may hold them unordered: insert before the first later day.
    DayNumber* at = std::find_if(begin, begin + count, [day](DayNumber d) { return d > day; });
    // Moves from the back, as the ranges overlap; the check for a full list guarantees the extra
    // slot. Adding 25 to 10, 20, 30 shifts 30 and gives 10, 20, 25, 30.
    std::move_backward(at, begin + count, begin + count + 1);
    *at = day;
    record.skipCount = static_cast<std::uint8_t>(count + 1);
    return SkipChange::Done;
}

SkipChange RestoreDay(TaskRecord& record, DayNumber day)
{
    const std::span<const DayNumber> days = SkippedDays(record);
    const std::size_t count = days.size();
    const auto found = std::find(days.begin(), days.end(), day);
    if (found == days.end())
        return SkipChange::Unchanged;
    DayNumber* const begin = record.skipped.Change();
    // `found` may point to storage other than the block Change returned, so its offset is carried
    // over instead.
    DayNumber* const at = begin + (found - days.begin());
    std::move(at + 1, begin + count, at);
    // The vacated slot is cleared because Trim compares the whole block and Encode writes all of
    // it, including entries beyond the count.
    begin[count - 1] = 0;
    record.skipCount = static_cast<std::uint8_t>(count - 1);
    record.skipped.Trim();
    return SkipChange::Done;
}

void EncodeTaskRecordHead(const TaskRecord& r, std::span<unsigned char, SkippedDaysOffset> out)
{
    PutInt32(&out[0], r.id);
    const std::string_view name = r.Name();
    std::memcpy(&out[4], name.data(), name.size());
    // Zero padding makes the bytes after the name independent of what the record's buffer holds
    // there.
    std::memset(&out[4 + name.size()], 0, TaskNameField - name.size());
    out[37] = r.recurFlags;
    out[38] = r.interval;
    out[39] = r.skipCount;
    PutInt32(&out[40], r.startDay);
    PutInt32(&out[44], r.endDay);
    out[48] = static_cast<unsigned char>(r.kind);
    out[49] = r.weekDays;
    out[50] = static_cast<unsigned char>(r.weekOrdinal);
    out[51] = static_cast<unsigned char>(r.ordinalWeekday);
    PutInt32(&out[52], r.reservedInt);
}

void EncodeTaskRecordInto(const TaskRecord& r, std::span<unsigned char, TaskRecordSize> out)
{
    EncodeTaskRecordHead(r, out.first<SkippedDaysOffset>());
    r.skipped.Encode(out.subspan<SkippedDaysOffset>());
}

TaskRecordBytes EncodeTaskRecord(const TaskRecord& r)
{
    TaskRecordBytes out;
    EncodeTaskRecordInto(r, out);
    return out;
}

void DecodeTaskRecordInto(std::span<const unsigned char, TaskRecordSize> in, TaskRecord& r)
{
    r.id = GetInt32(&in[0]);
    std::memcpy(r.name, &in[4], TaskNameField);
    // Whatever follows the first NUL, or the maximum length, is zeroed, so the name in memory is
    // terminated even when the file's is not.
    const std::size_t length = ::strnlen(r.name, MaxTaskNameLength);
    std::memset(r.name + length, 0, TaskNameField - length);
    r.startDay = GetInt32(&in[40]);
    r.endDay = GetInt32(&in[44]);
    // Kind and the ordinals are kept without a range check; a byte of 255 becomes -1, and encoding
    // writes 255 back.
    r.kind = static_cast<std::int8_t>(in[48]);
    r.weekDays = in[49];
    r.weekOrdinal = static_cast<std::int8_t>(in[50]);
    r.ordinalWeekday = static_cast<std::int8_t>(in[51]);
    r.reservedInt = GetInt32(&in[52]);
    r.recurFlags = in[37];
    r.interval = in[38];
    r.skipCount = in[39];
    r.skipped.Decode(in.subspan<SkippedDaysOffset>());
}

TaskRecord DecodeTaskRecord(std::span<const unsigned char, TaskRecordSize> in)
{
    TaskRecord r;
    DecodeTaskRecordInto(in, r);
    return r;
}

} // namespace tallowin
