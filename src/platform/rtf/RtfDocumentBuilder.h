// Fills a QTextDocument from a DocumentModel.
#pragma once

#include "platform/rtf/RtfModel.h"

#include <QStringView>
#include <QtGlobal>
#include <chrono>
#include <memory>
#include <stop_token>

class QTextDocument;

namespace tallowin::rtf {

// Replaces the document's content; the undo history is cleared. Sets how it wraps, as
// PrepareWrapping does. False when it stopped early because `stop` was requested: the
// document then holds part of the model.
bool BuildDocument(
    const DocumentModel& model, QTextDocument& document, const std::stop_token& stop = {});

// Whether the model's text should wrap at any character (by MaxWordWrapCost).
bool WrapsAnywhere(const DocumentModel& model);

// Paragraphs longer than this are built in pieces by a DocumentFill that is asked for them: Qt
// lays a paragraph out whole, at every change and for every paint, and one of megabytes takes
// seconds each time. A piece ends after the first white space at PieceChars characters, or at
// PieceChars + PieceSlack where there is none; each piece after the first is a block whose
// format holds ContinuesParagraphProperty, and the writer joins them again.
inline constexpr qsizetype LongParagraphChars = 8192;
inline constexpr qsizetype PieceChars = 4096;
inline constexpr qsizetype PieceSlack = 512;

// Builds a document from a model a step at a time, so that a large memo shows while the window
// goes on answering: each step adds whole blocks until its deadline has passed, within one edit
// block, so that Qt lays out what a step added when it ends. Undo is off while the fill lives.
class DocumentFill {
public:
    // Empties `document` and sets its wrapping (WrapsAnywhere of the model, which can be worked
    // out elsewhere beforehand). `model` and `document` must outlive the fill.
    DocumentFill(
        const DocumentModel& model, QTextDocument& document, bool wrapAnywhere, bool pieces);
    // The same with a model handed over, whose text is freed as it goes into the document:
    // millions of runs take a tenth of a second to free at once.
    DocumentFill(DocumentModel&& model, QTextDocument& document, bool wrapAnywhere, bool pieces);
    ~DocumentFill();
    DocumentFill(const DocumentFill&) = delete;
    DocumentFill& operator=(const DocumentFill&) = delete;

    // True once the whole model is in. False as well when `stop` was requested (looked at every
    // StopCheckInterval runs): the fill then ends with its last block incomplete.
    bool Step(std::chrono::steady_clock::time_point deadline, const std::stop_token& stop = {});
    [[nodiscard]] bool Done() const;

private:
    void Start(bool wrapAnywhere);

    struct State;
    std::unique_ptr<DocumentModel> owned_;
    const DocumentModel* model_;
    QTextDocument& document_;
    bool undo_;
    bool pieces_;
    std::unique_ptr<State> state_;
};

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
