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

    RtfReadResult ReadPlainText(QByteArrayView bytes, QTextDocument& into)
    {
        const std::optional<QString> text = rtf::DecodePlainText(bytes);
        if (!text)
            return Refused(QStringLiteral("it is neither rich text nor plain text"), false);
        const QString clean = rtf::CleanPlainText(*text);
        // Each line is a paragraph: the limit on rich text holds for plain text too.
        if (clean.count(QLatin1Char('\n')) >= rtf::MaxParagraphs)
            return Refused(
                QStringLiteral("the text has more than %1 paragraphs").arg(rtf::MaxParagraphs),
                false);
        const bool undo = into.isUndoRedoEnabled();
        into.setUndoRedoEnabled(false);
        rtf::PrepareWrapping(into, WrapsAnywhere(clean));
        into.setPlainText(clean);
        into.setUndoRedoEnabled(undo);
        return { true, false, {} };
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
    if (bytes.size() > RtfInputLimit())
        return Refused(QStringLiteral("it is larger than %1 MB").arg(MaxRtfInputMegabytes), isRtf);
    if (!isRtf)
        return ReadPlainText(bytes, into);
    rtf::ParseResult parsed
        = rtf::ParseRtf(std::string_view(rtf.data(), static_cast<std::size_t>(rtf.size())), stop);
    if (!parsed.model)
        return { false, true, parsed.error, parsed.cancelled };
    if (!rtf::BuildDocument(*parsed.model, into, stop))
        return { false, true, QString(rtf::CancelledMessage), true };
    return {};
}

} // namespace tallowin
