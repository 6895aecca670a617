/*
 * Finds and edits blocks marked as continuing the block before them. EndPieces clears marks,
 * JoinPieces deletes the breaks before marked blocks, and WholeParagraphs moves only the cursor it
 * was given. The two that edit open an edit block at their first change and close it only if they
 * opened it, so a call that finds nothing to do adds no undo step.
 */
#include "ui/memo/MemoPieces.h"

#include "platform/rtf/RtfReader.h"

#include <QTextBlock>
#include <QTextDocument>
#include <utility>

namespace tallowin {

namespace {
    bool IsPiece(const QTextBlock& block)
    {
        return block.isValid() && block.blockFormat().boolProperty(ContinuesParagraphProperty);
    }
} // namespace

void EndPieces(QTextDocument& document, int from, int to)
{
    QTextCursor cursor(&document);
    bool editing = false;
    // Starts after the block that holds `from`: that one keeps its mark, as it still continues the
    // block before it.
    for (QTextBlock block = document.findBlock(from).next();
         block.isValid() && block.position() <= to; block = block.next()) {
        if (!IsPiece(block))
            continue;
        if (!std::exchange(editing, true))
            cursor.joinPreviousEditBlock();
        QTextBlockFormat format = block.blockFormat();
        format.clearProperty(ContinuesParagraphProperty);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
    }
    if (editing)
        cursor.endEditBlock();
}

bool JoinPieces(QTextDocument& document)
{
    QTextCursor cursor(&document);
    bool joined = false;
    // Goes backwards, so that a join leaves the blocks still to be visited intact: pieces A, B, C
    // become A, BC and then ABC.
    for (QTextBlock block = document.lastBlock(); block.isValid();) {
        const QTextBlock before = block.previous();
        if (IsPiece(block) && before.isValid()) {
            if (!std::exchange(joined, true))
                cursor.beginEditBlock();
            cursor.setPosition(block.position() - 1); // the paragraph break before it
            cursor.deleteChar(); // the block before, with its format, takes its text
        }
        block = before;
    }
    if (joined)
        cursor.endEditBlock();
    return joined;
}

QTextCursor WholeParagraphs(QTextCursor cursor)
{
    const QTextDocument& document = *cursor.document();
    QTextBlock first = document.findBlock(cursor.selectionStart());
    while (IsPiece(first) && first.previous().isValid())
        first = first.previous();
    QTextBlock last = document.findBlock(cursor.selectionEnd());
    while (IsPiece(last.next()))
        last = last.next();
    if (first == document.findBlock(cursor.selectionStart())
        && last == document.findBlock(cursor.selectionEnd()))
        return cursor; // as it was, with its anchor and position
    cursor.setPosition(first.position());
    // length() counts the paragraph separator; without the - 1 the selection would reach past the
    // block.
    cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
    return cursor;
}

} // namespace tallowin
