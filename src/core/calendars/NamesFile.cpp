/*
 * Turns the names file into a NameList and back, and applies the rules for names. Reading goes
 * through ParseNames and writing through EncodeNames, both on whole files in memory. Names are
 * compared byte by byte in Windows-1252, so typed UTF-8 text has to be converted first, as
 * CheckTypedCalendarName does before it calls CheckNewCalendarName. That check relies on
 * SameCalendarName, through FindCalendarName, to find a name already listed.
 */
#include "core/calendars/NamesFile.h"

#include "core/text/Ansi.h"
#include "core/workspace/Workspace.h"

#include <algorithm>
#include <cerrno>

namespace tallowin {

namespace {
    unsigned char LowerCp1252(unsigned char b)
    {
        // Capitals lie 0x20 below their small letters: 0xC4 becomes 0xE4. 0xD7 is the
        // multiplication sign and must stay out, or it would equal the division sign, 0xF7.
        if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7))
            return static_cast<unsigned char>(b + 0x20);
        switch (b) {
        case 0x8A: // S caron
        case 0x8C: // OE
        case 0x8E: // Z caron
            return static_cast<unsigned char>(b + 0x10);
        case 0x9F: // Y diaeresis
            return 0xFF;
        default:
            return b;
        }
    }

    bool IsRejectedInName(char ch)
    {
        // Where `char` is signed, bytes from 128 up are negative and would count as below 32
        // without this cast, refusing every accented letter.
        const auto b = static_cast<unsigned char>(ch);
        return b < 32 || b == 127 || std::string_view("\\/?*~").find(ch) != std::string_view::npos;
    }
} // namespace

std::filesystem::path NamesFilePath()
{
    return ProgramFolder / "Data" / NamesFileName;
}

NameList ParseNames(std::span<const unsigned char> bytes)
{
    NameList names;
    std::string line;
    bool open = false; // a line has begun and is not ended yet
    for (std::size_t i = 0; i < bytes.size() && bytes[i] != 0; ++i) {
        const unsigned char b = bytes[i];
        if (b == '\r' || b == '\n') {
            names.push_back(std::move(line));
            line.clear();
            open = false;
            // Skips the LF of a CR LF pair, which would otherwise add an empty name after every
            // line. "a", CR LF, CR LF, "b" gives "a", "" and "b".
            if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            line += static_cast<char>(b);
            open = true;
        }
    }
    // Without this test a file ending in CR LF, as EncodeNames writes it, would gain an empty name
    // each time it is read.
    if (open)
        names.push_back(std::move(line));
    return names;
}

std::vector<unsigned char> EncodeNames(const NameList& names)
{
    std::vector<unsigned char> bytes;
    for (const std::string& name : names) {
        bytes.insert(bytes.end(), name.begin(), name.end());
        bytes.push_back('\r');
        bytes.push_back('\n');
    }
    return bytes;
}

NamesReadResult ReadNamesFile(const std::filesystem::path& path)
{
    NamesReadResult result;
    const ReadResult read = ReadFileWhole(path, MaxNamesFileSize);
    if (read.state == InputFile::State::Open && !read.more) {
        result.names = ParseNames(read.bytes);
        return result;
    }
    std::string why = read.error;
    // A missing file and one that is too large get their reason from an error number here; other
    // failures keep the reader's own text.
    if (read.state == InputFile::State::Missing)
        why = FileResult::Failure(path, ENOENT).error;
    else if (read.more)
        why = FileResult::Failure(path, EFBIG).error;
    result.ok = false;
    result.error = "Cannot open file " + why;
    return result;
}

FileResult WriteNamesFile(const std::filesystem::path& path, const NameList& names)
{
    return WriteFileWhole(path, EncodeNames(names));
}

bool SameCalendarName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerCp1252(static_cast<unsigned char>(a[i]))
            != LowerCp1252(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::optional<std::size_t> FindCalendarName(const NameList& names, std::string_view name)
{
    for (std::size_t i = 0; i < names.size(); ++i)
        if (SameCalendarName(names[i], name))
            return i;
    return std::nullopt;
}

std::optional<std::string> FindCaseVariant(const NameList& names, std::string_view name)
{
    // An exact match is skipped, not taken as the answer, so a variant further down is still
    // found.
    for (const std::string& entry : names)
        if (entry != name && SameCalendarName(entry, name))
            return entry;
    return std::nullopt;
}

std::string TrimCalendarName(std::string_view name)
{
    const auto isTrimmed = [](char ch) { return static_cast<unsigned char>(ch) <= 32; };
    while (!name.empty() && isTrimmed(name.front()))
        name.remove_prefix(1);
    while (!name.empty() && isTrimmed(name.back()))
        name.remove_suffix(1);
    return std::string(name);
}

NameCheck CheckNewCalendarName(std::string_view name, const NameList& listed)
{
    // The length test comes first, so `front()` below never meets an empty name.
    if (name.size() < MinCalendarNameLength)
        return NameCheck::TooShort;
    if (name.size() > MaxCalendarNameLength)
        return NameCheck::TooLong;
    if (name.front() == '.' || std::any_of(name.begin(), name.end(), IsRejectedInName))
        return NameCheck::SpecialCharacters;
    if (!IsSafeCalendarName(name))
        return NameCheck::NotWindows1252;
    if (FindCalendarName(listed, name))
        return NameCheck::Exists;
    return NameCheck::Ok;
}

TypedNameCheck CheckTypedCalendarName(std::string_view typed, const NameList& listed)
{
    // Codes 0 to 32 are single bytes in UTF-8 as in Windows-1252, so the trim works on either.
    TypedNameCheck checked { NameCheck::NotWindows1252, TrimCalendarName(typed), {} };
    std::optional<std::string> name = Utf8ToCp1252(checked.trimmed);
    if (!name)
        return checked;
    // Lengths count the converted bytes, one per character: "Büro1" is 6 bytes in UTF-8 but 5
    // here, just long enough.
    checked.check = CheckNewCalendarName(*name, listed);
    if (checked.check == NameCheck::Ok)
        checked.name = std::move(*name);
    return checked;
}

} // namespace tallowin
