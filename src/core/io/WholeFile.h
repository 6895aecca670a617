// Whole-file reads and crash-safe whole-file writes.
//
// A write goes to a temporary file beside the target, is flushed to disk and renamed over
// the target, so the target is either the old file or the new one, never a piece.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace tallowin {

struct FileResult {
    bool ok = true;
    std::string error; // why it failed: the path and the system's reason

    explicit operator bool() const { return ok; }
    static FileResult Failure(const std::filesystem::path& path, int errorNumber);
};

FileResult WriteFileWhole(const std::filesystem::path& path, std::span<const unsigned char> bytes);
// Removes the file; a file that is not there is no error.
FileResult RemoveFileIfPresent(const std::filesystem::path& path);

// Test seam: makes every following write fail with "no space" after `bytes` bytes,
// std::nullopt restores normal writing.
void SetWriteFailureAfterForTesting(std::optional<std::size_t> bytes);

} // namespace tallowin
