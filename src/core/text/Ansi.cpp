/*
 * Converts between Windows-1252 bytes and UTF-8 with one table, HighControls, indexed by byte in
 * one direction and searched by character in the other. Toward UTF-8 nothing is refused, since the
 * table has an entry for each of its 32 bytes. Going back, Utf8ToCp1252 takes characters one at a
 * time from DecodeUtf8, which moves the position itself, and gives up at the first that is
 * malformed or has no byte.
 */
#include "core/text/Ansi.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace tallowin {

namespace {
    // Characters of bytes 0x80..0x9F; the rest are Latin-1.
    constexpr std::array<char32_t, 32> HighControls = { 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E,
        0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161,
        0x203A, 0x0153, 0x009D, 0x017E, 0x0178 };

    // Three bytes are enough for the largest table entry, 0x2122; callers must stay below 0x10000.
    // 0x20AC becomes E2 82 AC.
    void AppendUtf8(std::string& out, char32_t c)
    {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

    // The shortcut leaves out 0x80..0x9F, so U+0080 has no byte, while U+0081 is found at index 1
    // and U+0152 at index 12, giving 0x8C.
    std::optional<unsigned char> ByteOf(char32_t c)
    {
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
            return static_cast<unsigned char>(c);
        for (std::size_t i = 0; i < HighControls.size(); ++i)
            if (HighControls[i] == c)
                return static_cast<unsigned char>(0x80 + i);
        return std::nullopt;
    }
} // namespace

void AppendCp1252AsUtf8(std::string& out, std::string_view bytes)
{
    // Runs of ASCII go in whole: most names are nothing else, and the agenda prints one per line.
    while (!bytes.empty()) {
        const auto high = std::find_if(bytes.begin(), bytes.end(),
            [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; });
        const auto ascii = static_cast<std::size_t>(high - bytes.begin());
        out.append(bytes.data(), ascii);
        if (ascii == bytes.size())
            return;
        const auto b = static_cast<unsigned char>(bytes[ascii]);
        AppendUtf8(out, b < 0xA0 ? HighControls[b - 0x80] : char32_t { b });
        bytes.remove_prefix(ascii + 1);
    }
}

std::string Cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    AppendCp1252AsUtf8(out, bytes);
    return out;
}

std::optional<std::string> Utf8ToCp1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::optional<char32_t> c = DecodeUtf8(utf8, i);
        const auto byte = c ? ByteOf(*c) : std::nullopt;
        if (!byte)
            return std::nullopt;
        out += static_cast<char>(*byte);
    }
    return out;
}

// `at` must lie inside the text, since the lead byte is read before the length is checked.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    const std::size_t length = lead < 0x80 ? 1
        : lead < 0xC2                      ? 0 // a continuation byte, or an overlong pair
        : lead < 0xE0                      ? 2
        : lead < 0xF0                      ? 3
        : lead < 0xF5                      ? 4
                                           : 0;
    if (length == 0 || at + length > text.size()) {
        ++at;
        return std::nullopt;
    }
    // Keeps the lead's payload bits: the mask is 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            // Only the lead is passed over, so the byte that broke the sequence gets its own turn:
            // after C3 41 fails, `at` stands on 41.
            ++at;
            return std::nullopt;
        }
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    // Two-byte forms need no test, as their overlong leads were refused above. E0 9F BF decodes to
    // 0x7FF and fails here.
    if ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10FFFF))) {
        ++at;
        return std::nullopt; // an overlong form, or beyond Unicode
    }
    at += length;
    return c;
}

} // namespace tallowin
