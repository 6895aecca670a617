// The desktop's trash (the freedesktop trash, as file managers use it), so that a user can bring
// back what the program took away.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tallowin {

// Moves a file to the trash; the reason when the system has no trash that can take it (the
// file is then where it was).
std::optional<std::string> MoveToTrash(const std::filesystem::path& path);

} // namespace tallowin
