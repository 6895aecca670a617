// Turns RTF bytes into a DocumentModel: the reading half of the RTF support, free of
// QTextDocument so that its rules can be read in one place.
#pragma once

#include "platform/rtf/RtfModel.h"

#include <QString>
#include <optional>
#include <string_view>

namespace tallowin::rtf {

inline constexpr int MaxGroupDepth = 256;
inline constexpr int MaxParagraphs = 500'000;

struct [[nodiscard]] ParseResult {
    std::optional<DocumentModel> model; // std::nullopt: refused, see `error`
    QString error;
};

// `input` must start with "{\rtf". Lenient like the rich-edit control: a truncated document
// keeps what was read, unknown control words are ignored and text after the closing brace of
// the document is not read. Groups nested deeper than MaxGroupDepth belong to the deepest
// group kept. Refused: more than MaxParagraphs paragraphs.
ParseResult ParseRtf(std::string_view input);

} // namespace tallowin::rtf
