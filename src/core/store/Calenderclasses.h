// The tasks of the open calendar: the node type, the process-wide list and the task file.
//
// TaskList designates some node of a doubly linked list (not necessarily the head) or is
// null when the calendar has no tasks. The list order is the file order, the order of the
// items in every day cell and the priority order.
#pragma once

#include "core/io/WholeFile.h"
#include "core/store/TaskRecord.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tallowin {

struct cTask {
    // Copies the kept fields of `source`, takes the clock's second as id (callers set the
    // real one) and appends the node after the tail of the list that `listNode` belongs to.
    cTask(const TaskRecord& source, cTask* listNode);
    // The same from a record as the task file holds it, keeping its id.
    cTask(std::span<const unsigned char, TaskRecordSize> fileRecord, cTask* listNode);
    // Unlinks the node from its neighbours.
    ~cTask();
    cTask(const cTask&) = delete;
    cTask& operator=(const cTask&) = delete;

    // Nodes come from a pool: loading a large calendar is thousands of allocations.
    static void* operator new(std::size_t size);
    static void operator delete(void* node, std::size_t size) noexcept;

    cTask* prev = nullptr;
    cTask* next = nullptr;
    TaskRecord record;

private:
    void AppendTo(cTask* listNode);
};

extern cTask* TaskList;

cTask* FirstTask(cTask* node);
const cTask* FirstTask(const cTask* node);
// The number of tasks of the list `node` belongs to.
std::size_t CountTasks(const cTask* node);
// The first node from the head whose id equals `id`, or null.
cTask* FindTask(std::int32_t id);
// Unlinks and frees `node`, moving TaskList off it first.
void RemoveTask(cTask* node);
// Moves the first task with `movedId` to stand directly after (`after`) or before the first task
// with `targetId`; the other tasks keep their order and TaskList stays on a node of the list.
// False, with nothing changed, when either is missing or both ids find the same task.
bool MoveTaskBeside(std::int32_t movedId, std::int32_t targetId, bool after);
// Frees every node of the list `node` belongs to; returns null for the caller to store.
cTask* FreeTasks(cTask* node);
// While on, RemoveTask and FreeTasks take nodes out of their list but keep them whole until
// ReleaseRemovedTasks: a view that shows tasks by their nodes (the month grid) can then be
// painted, or read for its ticks, between a task's removal and its next drawing. Turning it
// off releases what is kept.
void KeepRemovedTasks(bool keep);
// Frees the nodes kept since the last release; the view no longer shows any of them.
void ReleaseRemovedTasks();
// Appends a node built from `record` (with its id) at the end of TaskList.
cTask* AppendTask(const TaskRecord& record);
// `wanted` when no task carries it, else the next number no task carries (after the
// largest id comes the smallest): a new task's id, unique in the calendar.
std::int32_t FreeTaskId(std::int32_t wanted);

// The task file's own name; the calendar's name and a dash come before it (see DataPath).
inline constexpr std::string_view TaskFileName = "tasks.tsk";

// Files larger than this many records are refused rather than loaded in part.
inline constexpr std::size_t MaxTaskFileRecords = std::size_t { 1 } << 20;

struct [[nodiscard]] LoadResult {
    bool ok = true; // false: the file is there but could not be read; the list is empty
    std::string error;
    // The bytes of a trailing piece shorter than a record: not loaded, so the next save that
    // writes the file (after a change to the tasks) drops them.
    std::size_t droppedBytes = 0;
    explicit operator bool() const { return ok; }
};

// Replaces TaskList with the tasks of the file (discarding the old list unwritten).
// A missing file gives an empty list and counts as success; a trailing piece shorter
// than a record is ignored. Anything that is not a regular file (a FIFO, a device, a
// folder, a link that leads nowhere) cannot be read. Returns TaskList; `result`, when
// given, tells why a file that is there could not be read.
cTask* LoadTasks(const std::filesystem::path& path, LoadResult* result = nullptr);

// Writes TaskList whole (see WriteFileWhole), or deletes the file when the list is empty.
// Writes nothing, and succeeds, when the file already holds what would be written as far as
// this process knows: the tasks last loaded from it (even when loading dropped a trailing piece
// or normalised bytes) or last written to it. So an unchanged file is never rewritten.
FileResult SaveTasks(const std::filesystem::path& path);

// Frees the list and forgets it and what the task file holds; for tests.
void ResetTaskListForTesting();
// Takes nodes from the pool (true) or the plain heap (false); none restores the build's own
// choice, the heap under the sanitizers and the pool elsewhere. Only while no node lives.
void UseNodePoolForTesting(std::optional<bool> on);

} // namespace tallowin
