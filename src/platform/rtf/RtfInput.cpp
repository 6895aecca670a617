/*
 * Holds one process-wide limit on input size and turns bytes that are not RTF into text.
 * RtfInputLimit reads the shared variable, and the testing class swaps it in its constructor and
 * puts the old value back in its destructor, so nested instances must end in reverse order. The
 * functions in rtf share no state: one finds where RTF would begin, one picks an encoding, one
 * tidies decoded text.
 */
#include "platform/rtf/RtfInput.h"

#include "platform/rtf/RtfCodePages.h"

#include <QStringDecoder>
#include <string_view>
#include <utility>

namespace tallowin {

namespace {
    qsizetype inputLimit = MaxRtfInputBytes;
} // namespace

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

namespace rtf {
    std::optional<QString> DecodePlainText(QByteArrayView bytes)
    {
        if (const auto bom = QStringConverter::encodingForData(bytes)) {
            if (*bom == QStringConverter::Utf16LE || *bom == QStringConverter::Utf16BE) {
                QStringDecoder decoder(*bom);
                return QString(decoder.decode(bytes));
            }
        }
        // A UTF-32 mark itself holds NUL bytes, so such input ends here too.
        if (bytes.contains('\0'))
            return std::nullopt;
        // Stateless makes a sequence cut off at the end count as an error at once.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString text = utf8.decode(bytes);
        if (!utf8.hasError()) {
            if (text.startsWith(QChar::ByteOrderMark))
                text.remove(0, 1);
            return text;
        }
        text.clear();
        TextDecoder().Append(DefaultCodePage,
            std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size())), text);
        return text;
    }

    QString CleanPlainText(QString text)
    {
        // Pairs go first; otherwise "\r\n" would become two line feeds.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        text.remove(QChar(0xFDD0));
        text.remove(QChar(0xFDD1));
        text.remove(QChar::ObjectReplacementCharacter);
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        return text;
    }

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

} // namespace rtf

} // namespace tallowin
