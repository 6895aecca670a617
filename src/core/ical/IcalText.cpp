/*
 * Produces the low-level text of iCalendar content: escaped values, folded lines, dates and base64
 * in both directions. The Append functions add to the caller's string and leave what it already
 * holds, so a line can be put together piece by piece. Escape values before folding the finished
 * line, because escaping afterwards would turn the fold's line breaks into text. Nothing is kept
 * between calls.
 */
#include "core/ical/IcalText.h"

#include <array>

namespace tallowin::ical {

void AppendEscapedText(std::string& out, std::string_view utf8)
{
    // Working byte by byte is fine for UTF-8, as the bytes of a multi-byte character are all 0x80
    // or above and match no case here.
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        switch (c) {
        case '\\':
        case ';':
        case ',':
            out += '\\';
            out += c;
            break;
        case '\r':
            // Skips the LF of a CR LF pair, which would otherwise give a second \n.
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n')
                ++i;
            out += "\\n";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
}

void AppendFoldedLine(std::string& out, std::string_view line)
{
    constexpr std::size_t limit = 75;
    std::size_t room = limit; // octets the current physical line may still take
    // A line of exactly 75 octets stays whole. One of 200 ASCII octets is split into 75, 74 and
    // 51.
    while (line.size() > room) {
        // The octet at cut would open the next line. If a three-byte character starts at 74, cut
        // moves from 75 back to 74 and the character goes over whole.
        std::size_t cut = room;
        // Back up to the start of a UTF-8 sequence: never leave a continuation byte first.
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        out.append(line.substr(0, cut));
        out += "\r\n ";
        line.remove_prefix(cut);
        room = limit - 1; // the leading space of a continuation line counts
    }
    out.append(line);
    out += "\r\n";
}

void AppendDate(std::string& out, DayNumber day)
{
    const CivilDate c = DecodeDate(day);
    char text[8];
    const int parts[] = { c.year, c.month, c.day };
    const int widths[] = { 4, 2, 2 };
    std::size_t at = 0;
    for (int p = 0; p < 3; ++p) {
        int value = parts[p];
        // Fills each part from its last digit backwards, which leaves leading zeros: 5 March 2024
        // gives 20240305.
        for (int w = widths[p] - 1; w >= 0; --w) {
            text[at + static_cast<std::size_t>(w)] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        at += static_cast<std::size_t>(widths[p]);
    }
    out.append(text, sizeof text);
}

std::string DateText(DayNumber day)
{
    std::string text;
    AppendDate(text, day);
    return text;
}

namespace {
    constexpr std::string_view Alphabet
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

    constexpr std::array<signed char, 256> DecodeTable()
    {
        std::array<signed char, 256> table {};
        // -1 marks characters outside the alphabet, since 0 is the value of A.
        table.fill(-1);
        for (std::size_t i = 0; i < Alphabet.size(); ++i)
            table[static_cast<unsigned char>(Alphabet[i])] = static_cast<signed char>(i);
        return table;
    }
} // namespace

std::string Base64Encode(std::span<const unsigned char> bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned v = (bytes[i] << 16U) | (bytes[i + 1] << 8U) | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6)
            out += Alphabet[(v >> static_cast<unsigned>(shift)) & 0x3FU];
    }
    // One or two bytes are left over, padded with zero bits and then with = to four characters: 4D
    // gives TQ== and 4D 61 gives TWE=.
    if (const std::size_t rest = bytes.size() - i; rest > 0) {
        const unsigned v = (bytes[i] << 16U) | (rest == 2 ? bytes[i + 1] << 8U : 0U);
        out += Alphabet[(v >> 18U) & 0x3FU];
        out += Alphabet[(v >> 12U) & 0x3FU];
        out += rest == 2 ? Alphabet[(v >> 6U) & 0x3FU] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::vector<unsigned char>> Base64Decode(std::string_view text)
{
    static constexpr std::array<signed char, 256> table = DecodeTable();
    std::vector<unsigned char> out;
    out.reserve(text.size() / 4 * 3);
    unsigned v = 0;
    int bits = 0;
    bool padded = false;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        if (c == '=') {
            padded = true;
            continue;
        }
        const signed char value = table[static_cast<unsigned char>(c)];
        // Once a = has been seen, only more padding or white space may follow.
        if (value < 0 || padded)
            return std::nullopt;
        v = (v << 6U) | static_cast<unsigned>(value);
        bits += 6;
        // Fewer than 8 bits are pending before each character, so one byte at most comes out.
        // Older bits shift off the top of v harmlessly, and bits left at the end are dropped: TQ==
        // carries 12, giving one byte and four spare bits.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<unsigned char>((v >> static_cast<unsigned>(bits)) & 0xFFU));
        }
    }
    return out;
}

} // namespace tallowin::ical
