// Fills a QTextDocument from a DocumentModel.
#pragma once

#include "platform/rtf/RtfModel.h"

class QTextDocument;

namespace tallowin::rtf {

// Replaces the document's content; the undo history is cleared.
void BuildDocument(const DocumentModel& model, QTextDocument& document);

} // namespace tallowin::rtf
