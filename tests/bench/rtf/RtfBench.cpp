// Memo load and save through our RTF reader and writer, side by side with Qt's own HTML import
// and export (QTextDocument::setHtml/toHtml) of the same document, at 2 KB and 1 MB of RTF.
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

namespace {
QTextCharFormat Format(const char* family, double points, bool bold, bool italic, bool underline)
{
    QTextCharFormat format;
    format.setFontFamilies({ QString::fromLatin1(family) });
    format.setFontPointSize(points);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(italic);
    format.setFontUnderline(underline);
    return format;
}

// One typical memo: a centred title, mixed-format paragraphs, a bullet list: 2 KB of RTF.
void AppendTypicalMemo(QTextCursor& cursor, int number)
{
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.insertBlock(centred);
    cursor.insertText(
        QStringLiteral("Task notes %1").arg(number), Format("Arial", 14, true, false, false));
    const QTextCharFormat body = Format("MS Sans Serif", 8, false, false, false);
    for (int i = 0; i < 6; ++i) {
        cursor.insertBlock(QTextBlockFormat());
        cursor.insertText(
            QStringLiteral("Call the supplier about the order of %1 units before noon; "
                           "ask for the revised price list and ")
                .arg(i * 7 + number),
            body);
        cursor.insertText(QStringLiteral("confirm the delivery date"),
            Format("MS Sans Serif", 8, true, false, false));
        cursor.insertText(
            QStringLiteral(" in writing. Café, naïve, € and Ж stay as they are. "), body);
        cursor.insertText(
            QStringLiteral("Important."), Format("MS Sans Serif", 8, false, true, true));
    }
    cursor.insertBlock(QTextBlockFormat());
    QTextList* list = cursor.createList(QTextListFormat::ListDisc);
    for (int i = 0; i < 6; ++i) {
        if (i > 0)
            list->add(cursor.block());
        cursor.insertText(QStringLiteral("Checklist item %1 with a few words").arg(i + 1), body);
        cursor.insertBlock(QTextBlockFormat());
    }
}

QTextDocument* MakeMemo(int units)
{
    auto* document = new QTextDocument;
    document->setDefaultFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    QTextCursor cursor(document);
    for (int number = 1; number <= units; ++number)
        AppendTypicalMemo(cursor, number);
    return document;
}

// The memos measured: one typical memo, and as many as make 1 MB of RTF.
const QTextDocument& Memo(int kilobytes)
{
    static QTextDocument* small = MakeMemo(1);
    static QTextDocument* large = [] {
        const qsizetype one = tallowin::WriteRtf(*small).size();
        std::unique_ptr<QTextDocument> two(MakeMemo(2));
        const qsizetype each = tallowin::WriteRtf(*two).size() - one;
        return MakeMemo(1 + static_cast<int>((1024 * 1024 - one) / each));
    }();
    return kilobytes <= 2 ? *small : *large;
}

void SetLabel(benchmark::State& state, qsizetype bytes)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
    state.counters["rtf_bytes"]
        = static_cast<double>(tallowin::WriteRtf(Memo(state.range(0))).size());
}

void BM_RtfLoad(benchmark::State& state)
{
    const QByteArray rtf = tallowin::WriteRtf(Memo(state.range(0)));
    QTextDocument document;
    for (auto _ : state)
        benchmark::DoNotOptimize(tallowin::ReadRtf(rtf, document).ok);
    SetLabel(state, rtf.size());
}

void BM_HtmlLoad(benchmark::State& state)
{
    const QString html = Memo(state.range(0)).toHtml();
    QTextDocument document;
    for (auto _ : state)
        document.setHtml(html);
    SetLabel(state, html.size());
}

void BM_RtfSave(benchmark::State& state)
{
    const QTextDocument& memo = Memo(state.range(0));
    qsizetype bytes = 0;
    for (auto _ : state)
        bytes = tallowin::WriteRtf(memo).size();
    SetLabel(state, bytes);
}

void BM_HtmlSave(benchmark::State& state)
{
    const QTextDocument& memo = Memo(state.range(0));
    qsizetype bytes = 0;
    for (auto _ : state)
        bytes = memo.toHtml().size();
    SetLabel(state, bytes);
}

// {\rtf1\ansi followed by `runs` copies of {\b a}b: one paragraph of alternating runs, the
// shape that made loading quadratic when each run was laid out as it was inserted.
// `{\b a}b` over and over: a bold and a plain run by turns. With `paragraph` copies to a
// paragraph (0: all in one), the shape at its worst for the document's piece table.
QByteArray AlternatingRuns(qsizetype copies, qsizetype paragraph)
{
    QByteArray rtf = "{\\rtf1\\ansi ";
    rtf.reserve(rtf.size() + copies * 7 + copies / std::max<qsizetype>(paragraph, 1) * 5 + 1);
    for (qsizetype i = 0; i < copies; ++i) {
        if (paragraph > 0 && i > 0 && i % paragraph == 0)
            rtf += "\\par ";
        rtf += "{\\b a}b";
    }
    rtf += '}';
    return rtf;
}

// Arguments: copies of `{\b a}b`, and copies to a paragraph (0: one paragraph).
void BM_RtfLoadAlternatingRuns(benchmark::State& state)
{
    const QByteArray rtf = AlternatingRuns(state.range(0), state.range(1));
    QTextDocument document;
    bool ok = false;
    for (auto _ : state) {
        ok = tallowin::ReadRtf(rtf, document).ok;
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * rtf.size());
    state.counters["rtf_bytes"] = static_cast<double>(rtf.size());
    state.counters["loaded"] = ok ? 1 : 0;
}

// At 16,000 and 1.5 million copies and as many as the largest memo that is read (16 MB) holds:
// all in one paragraph (one word), then 1,000 copies to a paragraph.
constexpr qsizetype LargestCopies = (tallowin::MaxRtfInputBytes - 14) / 7;
constexpr qsizetype LargestSplitCopies = (tallowin::MaxRtfInputBytes - 14) * 1'000 / 7'005;
BENCHMARK(BM_RtfLoadAlternatingRuns)
    ->Args({ 16'000, 0 })
    ->Args({ 1'500'000, 0 })
    ->Args({ LargestCopies, 0 })
    ->Args({ 16'000, 1'000 })
    ->Args({ 1'500'000, 1'000 })
    ->Args({ LargestSplitCopies, 1'000 })
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Loaded and laid out at the day window's memo width, as it is shown: arguments as above.
void BM_RtfShowAlternatingRuns(benchmark::State& state)
{
    const QByteArray rtf = AlternatingRuns(state.range(0), state.range(1));
    for (auto _ : state) {
        QTextDocument document;
        document.setTextWidth(440);
        if (!tallowin::ReadRtf(rtf, document))
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
    }
    state.counters["rtf_bytes"] = static_cast<double>(rtf.size());
}

BENCHMARK(BM_RtfShowAlternatingRuns)
    ->Args({ 16'000, 0 })
    ->Args({ 16'000, 1'000 })
    ->Args({ LargestCopies, 0 })
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Argument: the memo's size in KB of RTF.
BENCHMARK(BM_RtfLoad)->Arg(2)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HtmlLoad)->Arg(2)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RtfSave)->Arg(2)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HtmlSave)->Arg(2)->Arg(1024)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
