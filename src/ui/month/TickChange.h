// Ticks as steps of the undo history: a tick or untick by the user, taken back and done again
// with the month's check-mark file written as a tick writes it; and the ticks of a task set
// again by the steps that took them (Modify, Skip This Day).
#pragma once

#include "core/store/Dates.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tallowin {

class CheckListBox;
class OpenCalendar;
class UndoHistory;

// Records in `history` that the user has just ticked or unticked the item at `row` of `list`,
// which lists the tasks of `day`.
void RecordTick(UndoHistory& history, const CheckListBox& list, DayNumber day, int row);

// The days of the shown month whose cells have the task `id` ticked.
std::vector<DayNumber> TickedDays(std::int32_t id);

// Ticks (or unticks) the task `id` on each of `days`, all of one month, in the grid, showing
// that month first when another one is shown, then writes the month's ticks. False, after
// telling the user, when the task is not listed on one of the days or the file could not be
// written; the ticks are then as they were.
bool SetTicks(
    OpenCalendar& calendar, std::int32_t id, const std::vector<DayNumber>& days, bool checked);

} // namespace tallowin
