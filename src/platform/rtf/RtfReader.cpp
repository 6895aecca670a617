#include "platform/rtf/RtfReader.h"

#include "platform/rtf/RtfCodePages.h"
#include "platform/rtf/RtfDocumentBuilder.h"
#include "platform/rtf/RtfParser.h"

#include <QStringDecoder>
#include <QTextDocument>
#include <string_view>
#include <utility>

namespace tallowin {

namespace {
    qsizetype inputLimit = MaxRtfInputBytes;

    RtfReadResult Refused(const QString& message, bool wasRtf)
    {
        return { false, wasRtf, message };
    }

    std::optional<QString> DecodePlainText(QByteArrayView bytes)
    {
        if (const auto bom = QStringConverter::encodingForData(bytes)) {
            if (*bom == QStringConverter::Utf16LE || *bom == QStringConverter::Utf16BE) {
                QStringDecoder decoder(*bom);
                return QString(decoder.decode(bytes));
            }
        }
        if (bytes.contains('\0'))
            return std::nullopt;
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString text = utf8.decode(bytes);
        if (!utf8.hasError()) {
            if (text.startsWith(QChar::ByteOrderMark))
                text.remove(0, 1);
            return text;
        }
        text.clear();
        rtf::TextDecoder().Append(rtf::DefaultCodePage,
            std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size())), text);
        return text;
    }

    // Line ends become paragraph breaks; characters a QTextDocument reserves are dropped.
    QString CleanPlainText(QString text)
    {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        text.remove(QChar(0xFDD0));
        text.remove(QChar(0xFDD1));
        text.remove(QChar::ObjectReplacementCharacter);
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        return text;
    }

    // Where RTF would start: after a UTF-8 byte-order mark and white space, which some tools
    // write before the document.
    QByteArrayView RtfStart(QByteArrayView bytes)
    {
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes = bytes.sliced(3);
        qsizetype at = 0;
        while (at < bytes.size()
            && std::string_view(" \t\r\n\f\v").find(bytes[at]) != std::string_view::npos)
            ++at;
        return bytes.sliced(at);
    }

    RtfReadResult ReadPlainText(QByteArrayView bytes, QTextDocument& into)
    {
        const std::optional<QString> text = DecodePlainText(bytes);
        if (!text)
            return Refused(QStringLiteral("it is neither rich text nor plain text"), false);
        const QString clean = CleanPlainText(*text);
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

RtfReadResult ReadRtf(QByteArrayView bytes, QTextDocument& into)
{
    const QByteArrayView rtf = RtfStart(bytes);
    const bool isRtf = rtf.startsWith("{\\rtf");
    if (bytes.size() > RtfInputLimit())
        return Refused(QStringLiteral("it is larger than %1 MB").arg(MaxRtfInputMegabytes), isRtf);
    if (!isRtf)
        return ReadPlainText(bytes, into);
    rtf::ParseResult parsed
        = rtf::ParseRtf(std::string_view(rtf.data(), static_cast<std::size_t>(rtf.size())));
    if (!parsed.model)
        return Refused(parsed.error, true);
    rtf::BuildDocument(*parsed.model, into);
    return {};
}

qsizetype RtfInputLimit()
{
    return inputLimit;
}

RtfInputLimitForTesting::RtfInputLimitForTesting(qsizetype bytes)
    : previous_(std::exchange(inputLimit, bytes))
{
}

RtfInputLimitForTesting::~RtfInputLimitForTesting()
{
    inputLimit = previous_;
}

} // namespace tallowin
