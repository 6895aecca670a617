#include "core/store/TaskRecord.h"

#include <algorithm>
#include <cstring>

namespace tallowin {

namespace {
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
        const std::uint32_t u = static_cast<std::uint32_t>(at[0])
            | static_cast<std::uint32_t>(at[1]) << 8 | static_cast<std::uint32_t>(at[2]) << 16
            | static_cast<std::uint32_t>(at[3]) << 24;
        return static_cast<std::int32_t>(u);
    }
} // namespace

std::string_view TaskRecord::Name() const
{
    const char* end = static_cast<const char*>(std::memchr(name, '\0', TaskNameField));
    return { name, end ? static_cast<std::size_t>(end - name) : MaxTaskNameLength };
}

void TaskRecord::SetName(std::string_view value)
{
    std::memset(name, 0, sizeof name);
    const std::size_t n = std::min(value.size(), MaxTaskNameLength);
    std::memcpy(name, value.data(), n);
    // An embedded NUL ends the name; what follows it must not survive as stray bytes.
    if (char* nul = static_cast<char*>(std::memchr(name, '\0', n)))
        std::memset(nul, 0, sizeof name - static_cast<std::size_t>(nul - name));
}

TaskRecordBytes EncodeTaskRecord(const TaskRecord& r)
{
    TaskRecordBytes out {};
    PutInt32(&out[0], r.id);
    const std::string_view name = r.Name();
    std::memcpy(&out[4], name.data(), name.size());
    PutInt32(&out[40], r.startDay);
    PutInt32(&out[44], r.endDay);
    out[48] = static_cast<unsigned char>(r.kind);
    out[49] = r.weekDays;
    out[50] = static_cast<unsigned char>(r.weekOrdinal);
    out[51] = static_cast<unsigned char>(r.ordinalWeekday);
    PutInt32(&out[52], r.reservedInt);
    return out;
}

void DecodeTaskRecordInto(std::span<const unsigned char, TaskRecordSize> in, TaskRecord& r)
{
    r.id = GetInt32(&in[0]);
    std::memcpy(r.name, &in[4], TaskNameField);
    const std::size_t length = ::strnlen(r.name, MaxTaskNameLength);
    std::memset(r.name + length, 0, TaskNameField - length);
    r.startDay = GetInt32(&in[40]);
    r.endDay = GetInt32(&in[44]);
    r.kind = static_cast<std::int8_t>(in[48]);
    r.weekDays = in[49];
    r.weekOrdinal = static_cast<std::int8_t>(in[50]);
    r.ordinalWeekday = static_cast<std::int8_t>(in[51]);
    r.reservedInt = GetInt32(&in[52]);
}

TaskRecord DecodeTaskRecord(std::span<const unsigned char, TaskRecordSize> in)
{
    TaskRecord r;
    DecodeTaskRecordInto(in, r);
    return r;
}

} // namespace tallowin
