// Turns RTF bytes into a DocumentModel: the reading half of the RTF support, free of
// QTextDocument so that its rules can be read in one place.
#pragma once

#include "platform/rtf/RtfModel.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string_view>

namespace tallowin::rtf {

inline constexpr int MaxGroupDepth = 256;
inline constexpr int MaxParagraphs = 500'000;

// How many tokens or runs are read between two looks at a stop request.
inline constexpr std::uint32_t StopCheckInterval = 4096;
inline constexpr const char* CancelledMessage = "the read was cancelled";

struct [[nodiscard]] ParseResult {
    std::optional<DocumentModel> model; // std::nullopt: refused or cancelled, see `error`
    QString error;
    bool cancelled = false;
};

// `input` must start with "{\rtf". Lenient like the rich-edit control: a truncated document
// keeps what was read, unknown control words are ignored and text after the closing brace of
// the document is not read. Groups nested deeper than MaxGroupDepth belong to the deepest
// group kept. Refused: more than MaxParagraphs paragraphs. Stops soon after `stop` is
// requested, with no model.
ParseResult ParseRtf(std::string_view input, std::stop_token stop = {});

} // namespace tallowin::rtf
