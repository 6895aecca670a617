// The rule every task dialog applies to a typed task name.
#pragma once

#include "core/store/TaskRecord.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tallowin {

inline constexpr std::size_t MinTaskNameLength = 5;

enum class TaskNameFault { None, TooShort, TooLong, NotStorable };

struct TaskNameCheck {
    TaskNameFault fault = TaskNameFault::None;
    std::string name; // the Windows-1252 bytes to store; empty unless fault is None
    explicit operator bool() const { return fault == TaskNameFault::None; }
};

// A name as typed (UTF-8): 5 to 32 characters, spaces counting, each one that Windows-1252
// holds. A name too short or too long is reported as such before its characters are looked at.
TaskNameCheck CheckTaskName(std::string_view utf8);

} // namespace tallowin
