#include "core/store/TaskName.h"

#include "core/text/Ansi.h"

#include <algorithm>

namespace tallowin {

TaskNameCheck CheckTaskName(std::string_view utf8)
{
    // Characters, not bytes: every byte that does not continue a UTF-8 sequence starts one.
    const auto characters = static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(),
        [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }));
    if (characters < MinTaskNameLength)
        return { TaskNameFault::TooShort, {} };
    if (characters > MaxTaskNameLength)
        return { TaskNameFault::TooLong, {} };
    std::optional<std::string> stored = Utf8ToCp1252(utf8);
    if (!stored)
        return { TaskNameFault::NotStorable, {} };
    return { TaskNameFault::None, std::move(*stored) };
}

} // namespace tallowin
