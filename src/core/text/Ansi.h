// Windows-1252, the 8-bit text of stored names, to and from UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallowin {

// Every byte maps to one character; the five bytes the code page leaves undefined map to
// the C1 controls of the same value, as Windows does, so every byte string round-trips.
std::string Cp1252ToUtf8(std::string_view bytes);
void AppendCp1252AsUtf8(std::string& out, std::string_view bytes);
// std::nullopt when the text is not valid UTF-8 or holds a character the code page lacks.
std::optional<std::string> Utf8ToCp1252(std::string_view utf8);

} // namespace tallowin
