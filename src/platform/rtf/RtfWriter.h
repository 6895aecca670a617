// Saves a QTextDocument as RTF: our stand-in for the rich-edit control's save.
//
// The output is what the rich-edit control writes itself: a Windows-1252 header with font and
// colour tables, \viewkind4\uc1, paragraphs with their alignment and bullets or numbers in the
// \pntext + \pn form, and runs with font, size (whether set in points, pixels or relative to the
// default), bold, italic, underline, strike-out, colour, highlight, superscript and subscript;
// links as HYPERLINK fields and hidden text as \v groups. Characters outside Windows-1252 are
// written as \uN with "?" as fallback.
// Pictures and other embedded objects are not written.
#pragma once

#include <QByteArray>

class QTextDocument;

namespace tallowin {

QByteArray WriteRtf(const QTextDocument& document);

} // namespace tallowin
