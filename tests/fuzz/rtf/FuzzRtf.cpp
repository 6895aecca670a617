// libFuzzer target for the RTF reader: any bytes are read without a crash, a hang or unbounded
// memory; a document read from RTF is written and read again with the same paragraphs, the
// same text and the same look of every run: font name, size, style, colours, position, link
// and hidden text. The same bytes read into a model and built a block at a time, long paragraphs
// in pieces, as a large memo is shown, write the same RTF as the document read at once.
#include "platform/rtf/RtfDocumentBuilder.h"
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <tuple>

namespace {
struct RunShape {
    QString text;
    QString family;
    double points;
    bool bold, italic, underline, strike;
    QRgb color, background; // 0: none
    int position;
    QString link;
    QString hidden;

    bool SameLook(const RunShape& other) const
    {
        return std::tie(family, points, bold, italic, underline, strike, color, background,
                   position, link, hidden)
            == std::tie(other.family, other.points, other.bold, other.italic, other.underline,
                other.strike, other.color, other.background, other.position, other.link,
                other.hidden);
    }
    bool operator==(const RunShape& other) const { return text == other.text && SameLook(other); }
};

struct ParagraphShape {
    int alignment;
    int listStyle;
    std::vector<RunShape> runs; // adjacent runs that look the same merged
    bool operator==(const ParagraphShape&) const = default;
};

QRgb BrushColor(const QTextCharFormat& format, QTextFormat::Property property)
{
    const QBrush brush = format.brushProperty(property);
    return format.hasProperty(property) && brush.style() != Qt::NoBrush
        ? (brush.color().rgb() | 0xFF000000)
        : 0;
}

RunShape RunOf(const QString& text, const QTextCharFormat& format, const QTextDocument& document)
{
    const QStringList families = format.fontFamilies().toStringList();
    return { text, families.isEmpty() ? document.defaultFont().family() : families.first(),
        format.fontPointSize() > 0 ? format.fontPointSize() : document.defaultFont().pointSizeF(),
        format.fontWeight() > QFont::Medium, format.fontItalic(), format.fontUnderline(),
        format.fontStrikeOut(), BrushColor(format, QTextFormat::ForegroundBrush),
        BrushColor(format, QTextFormat::BackgroundBrush), format.verticalAlignment(),
        format.isAnchor() ? format.anchorHref() : QString(), tallowin::HiddenTextOf(format) };
}

std::vector<ParagraphShape> Shape(const QTextDocument& document)
{
    std::vector<ParagraphShape> shape;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextList* list = block.textList();
        ParagraphShape paragraph { static_cast<int>(block.blockFormat().alignment()),
            list ? list->format().style() : 0, {} };
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const RunShape run = RunOf(it.fragment().text(), it.fragment().charFormat(), document);
            if (!paragraph.runs.empty() && paragraph.runs.back().SameLook(run))
                paragraph.runs.back().text += run.text;
            else
                paragraph.runs.push_back(run);
        }
        if (paragraph.runs.empty()) // an empty line keeps the look of its paragraph mark
            paragraph.runs.push_back(RunOf({}, block.charFormat(), document));
        shape.push_back(std::move(paragraph));
    }
    return shape;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QTextDocument document;
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    const tallowin::RtfReadResult result = tallowin::ReadRtf(bytes, document);
    if (!result.ok)
        return 0;
    tallowin::rtf::DocumentModel model;
    if (!tallowin::ReadRtfModel(bytes, model))
        std::abort(); // read at once, but not into a model
    QTextDocument built;
    {
        const bool anywhere = tallowin::rtf::WrapsAnywhere(model);
        tallowin::rtf::DocumentFill fill(std::move(model), built, anywhere, true);
        while (!fill.Step(std::chrono::steady_clock::now())) { }
    }
    if (tallowin::WriteRtf(built) != tallowin::WriteRtf(document))
        std::abort(); // built in steps and pieces, it must be the memo read at once
    if (!result.wasRtf)
        return 0;
    QTextDocument again;
    if (!tallowin::ReadRtf(tallowin::WriteRtf(document), again) || Shape(again) != Shape(document))
        std::abort(); // our own output must read back as the same paragraphs and runs
    return 0;
}
