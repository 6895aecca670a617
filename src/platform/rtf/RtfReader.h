// Loads rich text (RTF) into a QTextDocument: our stand-in for the rich-edit control's load.
//
// What is read: text in the document's and the fonts' code pages, \u characters, fonts, sizes,
// bold, italic, underline, strike-out, colours, highlight, superscript and subscript, hidden
// text, HYPERLINK fields (their result text as a link), the associated formatting of East
// Asian and complex-script text, paragraph alignment, bulleted and numbered paragraphs (the
// rich-edit \pn form and the \ls list tables of word processors) and table cells, one
// paragraph each. Pictures, objects, styles, headers and other destinations are skipped;
// unknown control words are ignored. Load time is linear in the size of the input.
//
// RTF may follow a UTF-8 byte-order mark and white space. Other bytes are plain text: UTF-16
// with a byte-order mark, else UTF-8 when they are valid UTF-8, else Windows-1252. Plain text
// holding a NUL byte is refused, as it is no text at all.
//
// Limits, so that no input costs unbounded time or memory: input over MaxRtfInputBytes is
// refused, as is text, rich or plain, holding more than 500,000 paragraphs (lines of plain
// text). Groups nested more than 256 deep are read as part of the 256th.
// Numbers in control words saturate at the 32-bit range and each is kept to its own range
// (sizes to 1638 points, \uc to 255); \bin data is skipped without being copied.
#pragma once

#include "platform/rtf/RtfInput.h"
#include "platform/rtf/RtfModel.h"

#include <QByteArrayView>
#include <QString>
#include <QTextFormat>
#include <stop_token>

class QTextCharFormat;
class QTextDocument;

namespace tallowin {

// Hidden text (\v) stays in the document, out of sight: each hidden run is one object
// character of this type, drawn as nothing, whose format carries the run's text.
inline constexpr int HiddenTextObject = QTextFormat::UserObject + 1;
inline constexpr int HiddenTextProperty = QTextFormat::UserProperty + 1;

// A block whose format holds this (true) goes on with the paragraph of the block before it: a
// long paragraph shown in pieces (see DocumentFill). Written back as one paragraph.
inline constexpr int ContinuesParagraphProperty = QTextFormat::UserProperty + 2;

// The hidden text an object character carries; empty for any other format.
QString HiddenTextOf(const QTextCharFormat& format);

struct [[nodiscard]] RtfReadResult {
    bool ok = true;
    bool wasRtf = true; // false: the bytes were read as plain text
    QString message; // why the bytes were refused; empty when ok
    bool cancelled = false; // not ok because a stop was requested

    explicit operator bool() const { return ok; }
};

// Whether a document holding `text` should wrap at any character rather than at word
// boundaries: Qt's search for a break inside a word too long for its line costs the square of
// the word's length. The reader sets the wrapping of what it reads by this rule.
bool WrapsAnywhere(QStringView text);

// Replaces the content of `into` (and clears its undo history) unless the bytes are refused,
// in which case `into` is left as it was. Reading rich text stops soon after `stop` is
// requested (from another thread); the result is then `cancelled` and `into` holds part of
// the document or is left as it was.
RtfReadResult ReadRtf(QByteArrayView bytes, QTextDocument& into, const std::stop_token& stop = {});

// Reads the bytes as ReadRtf does, into a model rather than a document (plain text as a model
// marked plain), for a rtf::DocumentFill to build later, elsewhere. `into` is replaced when ok.
RtfReadResult ReadRtfModel(
    QByteArrayView bytes, rtf::DocumentModel& into, const std::stop_token& stop = {});

} // namespace tallowin
