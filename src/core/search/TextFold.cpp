#include "core/search/TextFold.h"

#include "core/text/Ansi.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace tallowin {

namespace {
    // The Latin-1 letters U+00C0..U+00FF folded; null: not a letter, kept (× and ÷).
    constexpr std::array<const char*, 64> Latin1Letters = {
        "a", "a", "a", "a", "a", "a", "ae", "c", // À Á Â Ã Ä Å Æ Ç
        "e", "e", "e", "e", "i", "i", "i", "i", // È É Ê Ë Ì Í Î Ï
        "d", "n", "o", "o", "o", "o", "o", nullptr, // Ð Ñ Ò Ó Ô Õ Ö ×
        "o", "u", "u", "u", "u", "y", "th", "ss", // Ø Ù Ú Û Ü Ý Þ ß
        "a", "a", "a", "a", "a", "a", "ae", "c", // à á â ã ä å æ ç
        "e", "e", "e", "e", "i", "i", "i", "i", // è é ê ë ì í î ï
        "d", "n", "o", "o", "o", "o", "o", nullptr, // ð ñ ò ó ô õ ö ÷
        "o", "u", "u", "u", "u", "y", "th", "y", // ø ù ú û ü ý þ ÿ
    };

    // The letters Windows-1252 adds in 0x80..0x9F, by byte and by code point.
    struct ExtraLetter {
        unsigned char byte;
        char32_t codePoint;
        const char* folded;
    };
    constexpr std::array<ExtraLetter, 8> ExtraLetters = { {
        { 0x83, 0x0192, "f" }, // ƒ
        { 0x8A, 0x0160, "s" }, // Š
        { 0x8C, 0x0152, "oe" }, // Œ
        { 0x8E, 0x017D, "z" }, // Ž
        { 0x9A, 0x0161, "s" }, // š
        { 0x9C, 0x0153, "oe" }, // œ
        { 0x9E, 0x017E, "z" }, // ž
        { 0x9F, 0x0178, "y" }, // Ÿ
    } };

    // The folded form of a character below U+0100 or one of ExtraLetters; null: none.
    const char* FoldedLetter(char32_t c)
    {
        if (c >= 0xC0 && c <= 0xFF)
            return Latin1Letters[c - 0xC0];
        for (const ExtraLetter& extra : ExtraLetters)
            if (extra.codePoint == c)
                return extra.folded;
        return nullptr;
    }

    bool IsSpace(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    }
} // namespace

void AppendFoldedCp1252(std::string& out, std::string_view bytes)
{
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out += b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : ch;
        } else if (const char* folded = b >= 0xC0 ? Latin1Letters[b - 0xC0] : nullptr) {
            out += folded;
        } else {
            const auto* extra = std::find_if(ExtraLetters.begin(), ExtraLetters.end(),
                [b](const ExtraLetter& e) { return e.byte == b; });
            if (extra != ExtraLetters.end())
                out += extra->folded;
            else
                AppendCp1252AsUtf8(out, std::string_view(&ch, 1));
        }
    }
}

std::string FoldCp1252(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    AppendFoldedCp1252(out, bytes);
    return out;
}

void AppendFoldedUtf8(std::string& out, std::string_view utf8)
{
    for (std::size_t at = 0; at < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[at]);
        if (b < 0x80) {
            out += b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : utf8[at];
            ++at;
            continue;
        }
        const std::size_t start = at;
        const std::optional<char32_t> c = DecodeUtf8(utf8, at);
        if (c && *c >= 0x0300 && *c <= 0x036F)
            continue; // a combining accent
        if (const char* folded = c ? FoldedLetter(*c) : nullptr)
            out += folded;
        else
            out.append(utf8.substr(start, at - start));
    }
}

std::string FoldUtf8(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    AppendFoldedUtf8(out, utf8);
    return out;
}

std::vector<std::string> QueryWords(std::string_view utf8)
{
    const std::string folded = FoldUtf8(utf8);
    std::vector<std::string> words;
    for (std::size_t at = 0; at < folded.size() && words.size() < MaxQueryWords;) {
        while (at < folded.size() && IsSpace(folded[at]))
            ++at;
        std::size_t end = at;
        while (end < folded.size() && !IsSpace(folded[end]))
            ++end;
        if (end > at) {
            std::string word = folded.substr(at, end - at);
            if (std::find(words.begin(), words.end(), word) == words.end())
                words.push_back(std::move(word));
        }
        at = end;
    }
    return words;
}

std::uint64_t MissingWords(const std::vector<std::string>& words, std::string_view folded)
{
    std::uint64_t missing = 0;
    for (std::size_t i = 0; i < words.size(); ++i)
        if (folded.find(words[i]) == std::string_view::npos)
            missing |= std::uint64_t { 1 } << i;
    return missing;
}

} // namespace tallowin
