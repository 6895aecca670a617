/*
 * Turns memo bytes into plain text for searching and folds text and queries into a comparable
 * form. Bytes pass the same size, signature and paragraph checks as in the document reader, but
 * the parsed model is flattened straight to a string. Stored text and typed words must both go
 * through SearchFolded, or they would not match.
 */
#include "platform/rtf/RtfText.h"

#include "core/io/WholeFile.h"
#include "core/search/TextFold.h"
#include "platform/rtf/RtfInput.h"
#include "platform/rtf/RtfParser.h"

namespace tallowin {

std::optional<QString> RtfPlainText(QByteArrayView bytes)
{
    if (bytes.size() > RtfInputLimit())
        return std::nullopt;
    const QByteArrayView rtf = rtf::RtfStart(bytes);
    if (!rtf.startsWith("{\\rtf")) {
        std::optional<QString> text = rtf::DecodePlainText(bytes);
        if (!text)
            return std::nullopt;
        QString clean = rtf::CleanPlainText(*text);
        if (clean.count(QLatin1Char('\n')) >= rtf::MaxParagraphs)
            return std::nullopt;
        return clean;
    }
    const rtf::ParseResult parsed
        = rtf::ParseRtf(std::string_view(rtf.data(), static_cast<std::size_t>(rtf.size())));
    // No stop token is passed above, so a missing model here means the input was refused.
    if (!parsed.model)
        return std::nullopt;
    QString text;
    for (const rtf::Paragraph& paragraph : parsed.model->paragraphs) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        for (const rtf::Run& run : paragraph.runs)
            if (!run.format.hidden)
                text += run.text;
    }
    // As QTextDocument::toPlainText gives it.
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    return text;
}

std::optional<QString> MemoFilePlainText(const std::filesystem::path& file)
{
    // One byte more than the limit tells a file that is too large; a FIFO or a device in the
    // memo's place is refused without waiting on it.
    const ReadResult read = ReadFileWhole(file, static_cast<std::size_t>(RtfInputLimit()) + 1);
    if (read.state != InputFile::State::Open)
        return std::nullopt;
    // The view borrows the bytes held by `read`, which outlives the call; the returned string owns
    // its text.
    return RtfPlainText(QByteArrayView(reinterpret_cast<const char*>(read.bytes.data()),
        static_cast<qsizetype>(read.bytes.size())));
}

std::string SearchFolded(const QString& text)
{
    // Decomposing first splits an accented letter into base and mark, so "É" becomes "E" plus
    // U+0301 and case folding then gives "e" plus U+0301, before FoldUtf8 has its turn.
    return FoldUtf8(text.normalized(QString::NormalizationForm_D).toCaseFolded().toStdString());
}

std::vector<std::string> SearchWords(const QString& query)
{
    return QueryWords(SearchFolded(query));
}

} // namespace tallowin
