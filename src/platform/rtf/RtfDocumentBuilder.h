// Fills a QTextDocument from a DocumentModel.
#pragma once

#include "platform/rtf/RtfModel.h"

#include <QStringView>
#include <QtGlobal>
#include <stop_token>

class QTextDocument;

namespace tallowin::rtf {

// Replaces the document's content; the undo history is cleared. Sets how it wraps, as
// PrepareWrapping does. False when it stopped early because `stop` was requested: the
// document then holds part of the model.
bool BuildDocument(const DocumentModel& model, QTextDocument& document, std::stop_token stop = {});

// Qt breaks a word too long for its line at any character, but finding where costs the square
// of the word's length: a word of 100,000 characters takes a second to lay out, a word of
// 1,000,000 a minute. Text whose words' squared lengths add up to more than this wraps at any
// character, as fast as ordinary text: one word of 10,000 characters, or a hundred of 1,000,
// lay out in well under a second. Other text wraps at word boundaries and breaks only words
// wider than the line.
inline constexpr qint64 MaxWordWrapCost = 100'000'000;

// Adds up the cost of wrapping text at word boundaries; words are what lies between white space.
class WrapCost {
public:
    void Add(QStringView text); // a paragraph's text, whole or in pieces
    void EndWord(); // white space or the end of a paragraph
    [[nodiscard]] bool TooHighForWordBoundaries() const { return sum_ > MaxWordWrapCost; }

private:
    qint64 word_ = 0; // the length of the word not yet ended
    qint64 sum_ = 0;
};

// Empties the document and sets its wrapping, at any character or at word boundaries, before
// any text is laid out.
void PrepareWrapping(QTextDocument& document, bool anywhere);

} // namespace tallowin::rtf
