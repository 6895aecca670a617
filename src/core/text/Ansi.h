// Windows-1252, the 8-bit text of stored names, to and from UTF-8.
#pragma once

#include <cstddef>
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

// Decodes the UTF-8 sequence starting at `at` and moves past it; none, moving one byte on,
// where no valid sequence starts (a stray continuation byte, a sequence cut short, an overlong
// form, a value beyond U+10FFFF).
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& at);

} // namespace tallowin
