// Memo files: RTF loaded from and saved to disk, as the rich-edit control's LoadFromFile and
// SaveToFile. A save replaces the file whole or leaves the old one untouched.
#pragma once

#include "platform/rtf/RtfReader.h"

#include <QFont>
#include <QString>
#include <filesystem>

class QTextDocument;

namespace tallowin {

// A memo's default font, for text without a font or size of its own: "MS Sans Serif" at 8
// points, the memo windows' font.
QFont MemoDefaultFont();

struct [[nodiscard]] RtfSaveResult {
    bool ok = true;
    QString message; // "Cannot create file <path>", or that the memo is too large
    QString detail; // the system's reason, or the memo's size and the limit

    explicit operator bool() const { return ok; }
};

// Message on failure: "Cannot open file <path>: <reason>", the system's reason or why the
// content was refused. `into` is unchanged then. `stop` as for ReadRtf.
RtfReadResult LoadRtfFile(
    const std::filesystem::path& path, QTextDocument& into, const std::stop_token& stop = {});
// The same into a model, for a rtf::DocumentFill to build later (see ReadRtfModel).
RtfReadResult LoadRtfFileModel(
    const std::filesystem::path& path, rtf::DocumentModel& into, const std::stop_token& stop = {});
// A memo whose RTF is larger than MaxRtfInputBytes, which could not be loaded again, is
// refused before anything is written.
RtfSaveResult SaveRtfFile(const std::filesystem::path& path, const QTextDocument& document);
// Whether RTF bytes may be stored as a memo: not when they are larger than a memo may be, or
// when the reader would not take them back. Nothing is written.
RtfSaveResult CheckMemoRtf(const QByteArray& bytes);

} // namespace tallowin
