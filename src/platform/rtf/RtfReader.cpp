/*
 * Both entry points find where the RTF starts, check the size and branch on the opening signature:
 * RTF goes through the parser to a DocumentModel, other bytes are decoded and cleaned as plain
 * text. One then fills a QTextDocument, the other hands over a model. A refusal travels back as a
 * RtfReadResult with its message, and the target is touched only once decoding or parsing has
 * succeeded.
 */
#include "platform/rtf/RtfReader.h"

#include "platform/rtf/RtfDocumentBuilder.h"
#include "platform/rtf/RtfParser.h"

#include <QTextDocument>
#include <string_view>

namespace tallowin {

namespace {
    RtfReadResult Refused(const QString& message, bool wasRtf)
    {
        return { false, wasRtf, message };
    }

    RtfReadResult TooLarge(bool wasRtf)
    {
        return Refused(QStringLiteral("it is larger than %1 MB").arg(MaxRtfInputMegabytes), wasRtf);
    }

    rtf::ParseResult Parse(QByteArrayView rtf, const std::stop_token& stop)
    {
        return rtf::ParseRtf(
            std::string_view(rtf.data(), static_cast<std::size_t>(rtf.size())), stop);
    }

    // The text of bytes that are not RTF, with its line ends as paragraph breaks; empty with
    // `refused` set when it is no text or too many lines.
    QString PlainText(QByteArrayView bytes, RtfReadResult& refused)
    {
        const std::optional<QString> text = rtf::DecodePlainText(bytes);
        if (!text) {
            refused = Refused(QStringLiteral("it is neither rich text nor plain text"), false);
            return {};
        }
        // Cleaning comes before counting because the count looks for '\n' alone. A text with n
        // breaks has n + 1 paragraphs, hence the >= below: 499,999 breaks make 500,000 paragraphs
        // and pass, 500,000 breaks are refused.
        QString clean = rtf::CleanPlainText(*text);
        // Each line is a paragraph: the limit on rich text holds for plain text too.
        if (clean.count(QLatin1Char('\n')) >= rtf::MaxParagraphs) {
            refused = Refused(
                QStringLiteral("the text has more than %1 paragraphs").arg(rtf::MaxParagraphs),
                false);
            return {};
        }
        return clean;
    }

    RtfReadResult ReadPlainText(QByteArrayView bytes, QTextDocument& into)
    {
        // Starts as a success marked as plain text, which PlainText overwrites only on refusal.
        // Test the result, not the string: an empty string can also be valid text.
        RtfReadResult result { true, false, {} };
        const QString clean = PlainText(bytes, result);
        if (!result)
            return result;
        // Switching undo off drops the history and keeps the load from being recorded; the
        // caller's setting is restored afterwards.
        const bool undo = into.isUndoRedoEnabled();
        into.setUndoRedoEnabled(false);
        rtf::PrepareWrapping(into, WrapsAnywhere(clean));
        into.setPlainText(clean);
        into.setUndoRedoEnabled(undo);
        return result;
    }

    // Plain text as a model: a paragraph of one run for each line.
    rtf::DocumentModel PlainModel(const QString& text)
    {
        rtf::DocumentModel model;
        model.plain = true;
        // Empty lines keep their paragraph but get no run: "a\n\nb" gives three paragraphs, the
        // middle one without runs.
        for (const QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
            rtf::Paragraph& paragraph = model.paragraphs.emplace_back();
            if (!line.isEmpty())
                paragraph.runs.push_back({ {}, line.toString() });
        }
        return model;
    }
} // namespace

QString HiddenTextOf(const QTextCharFormat& format)
{
    if (format.objectType() != HiddenTextObject)
        return {};
    return format.stringProperty(HiddenTextProperty);
}

bool WrapsAnywhere(QStringView text)
{
    rtf::WrapCost cost;
    cost.Add(text);
    cost.EndWord();
    return cost.TooHighForWordBoundaries();
}

RtfReadResult ReadRtf(QByteArrayView bytes, QTextDocument& into, const std::stop_token& stop)
{
    const QByteArrayView rtf = rtf::RtfStart(bytes);
    const bool isRtf = rtf.startsWith("{\\rtf");
    // The limit covers all the bytes, including any before the RTF start. The signature is tested
    // first so that the refusal can report which kind of input it was.
    if (bytes.size() > RtfInputLimit())
        return TooLarge(isRtf);
    // Passes `bytes` rather than `rtf`, so that decoding starts from the first byte, byte-order
    // mark included.
    if (!isRtf)
        return ReadPlainText(bytes, into);
    rtf::ParseResult parsed = Parse(rtf, stop);
    if (!parsed.model)
        return { false, true, parsed.error, parsed.cancelled };
    // A false from the builder is reported as a cancellation; `into` may already be partly filled
    // by then.
    if (!rtf::BuildDocument(*parsed.model, into, stop))
        return { false, true, QString(rtf::CancelledMessage), true };
    return {};
}

RtfReadResult ReadRtfModel(
    QByteArrayView bytes, rtf::DocumentModel& into, const std::stop_token& stop)
{
    const QByteArrayView rtf = rtf::RtfStart(bytes);
    const bool isRtf = rtf.startsWith("{\\rtf");
    if (bytes.size() > RtfInputLimit())
        return TooLarge(isRtf);
    if (!isRtf) {
        RtfReadResult result { true, false, {} };
        const QString clean = PlainText(bytes, result);
        if (result)
            into = PlainModel(clean);
        return result;
    }
    rtf::ParseResult parsed = Parse(rtf, stop);
    if (!parsed.model)
        return { false, true, parsed.error, parsed.cancelled };
    into = std::move(*parsed.model);
    return {};
}

} // namespace tallowin
