// libFuzzer target for the RTF reader: any bytes are read without a crash, a hang or unbounded
// memory; a document read from RTF is written and read again with the same paragraphs.
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <cstdint>
#include <cstdlib>

namespace {
struct ParagraphShape {
    QString text;
    int alignment;
    int listStyle;

    bool operator==(const ParagraphShape&) const = default;
};

std::vector<ParagraphShape> Shape(const QTextDocument& document)
{
    std::vector<ParagraphShape> shape;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextList* list = block.textList();
        shape.push_back({ block.text(), static_cast<int>(block.blockFormat().alignment()),
            list ? list->format().style() : 0 });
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
    if (!result.ok || !result.wasRtf)
        return 0;
    QTextDocument again;
    if (!tallowin::ReadRtf(tallowin::WriteRtf(document), again) || Shape(again) != Shape(document))
        std::abort(); // our own output must read back as the same paragraphs
    return 0;
}
