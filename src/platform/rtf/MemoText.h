// Memos as plain text and back, in batches: what iCalendar export and import need of the memo
// files (a DESCRIPTION is plain text).
#pragma once

#include <string>
#include <vector>

namespace tallowin {

// The plain text (UTF-8) of each memo file's bytes, as the memo window shows it: hidden text
// left out, paragraphs ended by line feeds but for the last. Bytes the reader refuses give an
// empty text. The files are read on several threads, without building documents.
std::vector<std::string> MemoPlainTexts(const std::vector<std::vector<unsigned char>>& files);

// The memo file a memo window writes for each plain text (UTF-8) typed into an empty memo.
std::vector<std::vector<unsigned char>> MemoFilesOfTexts(const std::vector<std::string>& texts);

} // namespace tallowin
