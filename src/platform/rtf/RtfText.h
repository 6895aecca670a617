// Memo text for searching: the text a memo shows, read from its file without building a
// document, so that any thread can read it, and the terminal companion, which loads no GUI
// library, as well.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tallowin {

// The text of RTF or plain-text bytes as the memo windows read them, one line per paragraph,
// hidden text left out; none when the reader refuses them (see ReadRtf).
std::optional<QString> RtfPlainText(QByteArrayView bytes);
// The same for a memo file; none when it cannot be read (missing, not a regular file, too large,
// refused).
std::optional<QString> MemoFilePlainText(const std::filesystem::path& file);

// Text as a search compares it: decomposed, case folded, then folded as FoldUtf8 folds, so that
// "otsuka" finds "Ōtsuka" as "cafe" finds "Café" (UTF-8).
std::string SearchFolded(const QString& text);
// The words of a typed query, folded alike (see QueryWords).
std::vector<std::string> SearchWords(const QString& query);

} // namespace tallowin
