// Memo files as the undo history keeps them: their bytes read whole before a step changes them,
// written back as they were, and a memo save as a step of its own.
#pragma once

#include "core/io/WholeFile.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tallowin {

class UndoHistory;

// A memo file's bytes; none when the task has no memo file.
using MemoBytes = std::optional<std::vector<unsigned char>>;

// The memo file of the task `id` as it is on disk; none when it cannot be read whole (larger
// than a step keeps, or unreadable), as it could then not be put back as it was.
std::optional<MemoBytes> ReadMemoBytes(std::int32_t id);
// Writes `memo` as the memo file of the task `id` through the whole-file writer, or removes
// the file when `memo` is none.
FileResult WriteMemoBytes(std::int32_t id, const MemoBytes& memo);

// Records in `history` that the memo of the task `id` was just saved over `before`, its file
// as it was; nothing when the memo saved cannot be read back whole.
void RecordMemoSave(UndoHistory& history, std::int32_t id, MemoBytes before);

} // namespace tallowin
