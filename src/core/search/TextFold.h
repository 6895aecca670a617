// Folding text for search: letter case and the accents of Latin letters ignored, so that
// "cafe" finds "Café" and "STRASSE" finds "Straße". Names are folded from Windows-1252 bytes,
// memo text and queries from UTF-8; both give the same UTF-8, so either finds the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tallowin {

// Appends the folded form of Windows-1252 `bytes`: A-Z and the Latin-1 letters (and Š, Œ, Ž,
// Ÿ of the code page) become lower-case letters without accents (Æ "ae", ß "ss", Þ "th");
// every other byte becomes its character in UTF-8.
void AppendFoldedCp1252(std::string& out, std::string_view bytes);
std::string FoldCp1252(std::string_view bytes);

// The same for UTF-8 text: the same letters folded alike, combining accents (U+0300..U+036F)
// dropped, other characters kept as they are, bytes that are not UTF-8 kept as read.
void AppendFoldedUtf8(std::string& out, std::string_view utf8);
std::string FoldUtf8(std::string_view utf8);

// At most this many words of a query are matched; a word is a mask bit in the memo search.
inline constexpr std::size_t MaxQueryWords = 64;

// The words of a typed query (UTF-8), folded: split at white space, each word once, in the
// order typed, up to MaxQueryWords.
std::vector<std::string> QueryWords(std::string_view utf8);

// Bit i set: word i of `words` is not in `folded`. Zero: every word is.
std::uint64_t MissingWords(const std::vector<std::string>& words, std::string_view folded);

} // namespace tallowin
