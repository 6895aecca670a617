// Editing a memo whose long paragraphs are shown in pieces (blocks marked with
// ContinuesParagraphProperty, written back as one paragraph): a paragraph break the user makes
// is a real one, and paragraph formats go to every piece of a paragraph.
#pragma once

#include <QTextCursor>

class QTextDocument;

namespace tallowin {

// Blocks that begin after `from` up to `to` were made by an edit (Enter, which gives the new
// block the format of the one it splits): they begin paragraphs of their own. Joined to the
// edit's undo step.
void EndPieces(QTextDocument& document, int from, int to);

// Joins each paragraph's pieces into one block again; whether there were any. For a copy of
// the memo that is not shown, such as what goes to the clipboard.
bool JoinPieces(QTextDocument& document);

// `cursor`'s selection widened to the whole paragraphs it touches, all their pieces.
QTextCursor WholeParagraphs(QTextCursor cursor);

} // namespace tallowin
