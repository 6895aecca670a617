// Memo load and save through our RTF reader and writer, side by side with Qt's own HTML import
// and export (QTextDocument::setHtml/toHtml) of the same document, at 2 KB and 1 MB of RTF;
// memos as word processors write them (LibreOffice and pandoc samples, their bodies repeated to
// 1.4 MB) read and opened in a memo control of the day window's size; and memos opened as the
// day window opens them, read in the background: the time to the first frame the window
// paints, to the memo shown and to its last line laid out, and the longest the window stalls.
// Set TALLOWIN_BENCH_MEMO to an RTF file to measure that file too.
// Run a release build: cmake --preset bench && cmake --build build/bench --target bench_rtf
#include "platform/rtf/RtfFile.h"
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"
#include "ui/memo/MemoEdit.h"
#include "ui/memo/MemoLoad.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTextList>
#include <QTimer>
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <optional>

using namespace tallowin;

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

// A word processor's RTF: the header of a sample it wrote and the sample's body (from its
// first paragraph to the document's closing brace) repeated to `bytes` or a little more.
QByteArray WordProcessorMemo(const char* sample, qsizetype bytes)
{
    QFile file(QStringLiteral(TALLOWIN_BENCH_RTF_DATA "/") + QLatin1String(sample));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray rtf = file.readAll();
    qsizetype start = rtf.indexOf("\\pard");
    if (start > 0 && rtf[start - 1] == '{')
        --start;
    const qsizetype end = rtf.lastIndexOf('}');
    const QByteArray body = rtf.sliced(start, end - start);
    QByteArray memo = rtf.first(start);
    memo.reserve(bytes + body.size() + 1);
    while (memo.size() < bytes)
        memo += body;
    return memo + '}';
}

constexpr qsizetype WordProcessorBytes = 1'400'000;
constexpr std::array<const char*, 2> WordProcessorSamples { "libreoffice-memo.rtf",
    "pandoc-memo.rtf" };

// The memo measured: argument 0 LibreOffice's and 1 pandoc's at 1.4 MB; 2 the costliest shape
// at 16 MB in one paragraph and 3 in paragraphs of 1,000 copies; 4 the file TALLOWIN_BENCH_MEMO.
QByteArray BenchMemo(int which)
{
    switch (which) {
    case 0:
    case 1:
        return WordProcessorMemo(
            WordProcessorSamples[static_cast<std::size_t>(which)], WordProcessorBytes);
    case 2:
        return AlternatingRuns(LargestCopies, 0);
    case 3:
        return AlternatingRuns(LargestSplitCopies, 1'000);
    default: {
        QFile file(QString::fromLocal8Bit(std::getenv("TALLOWIN_BENCH_MEMO")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    }
}

// The day window's memo control, at its size, on screen (offscreen).
std::unique_ptr<QWidget> MemoWindow(QTextEdit*& memo)
{
    auto window = std::make_unique<QWidget>();
    memo = CreateMemo(window.get());
    memo->setGeometry(0, 0, 481, 409);
    window->resize(481, 409);
    window->show();
    return window;
}

// Paints what the memo shows now, as the window's next frame would.
void PaintMemo(QTextEdit& memo)
{
    QImage frame(memo.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    memo.viewport()->render(&frame);
    benchmark::DoNotOptimize(frame.constBits());
}

bool LaidOutToTheEnd(const QTextDocument& document)
{
    const QTextLayout* last = document.lastBlock().layout();
    return last != nullptr && last->lineCount() > 0;
}

// Read into the memo at once, as a memo that is not read in the background is, and painted: the
// time from selecting the task to the memo on screen, on one thread.
void BM_MemoOpen(benchmark::State& state)
{
    const QByteArray rtf = BenchMemo(static_cast<int>(state.range(0)));
    if (rtf.isEmpty()) {
        state.SkipWithError("no memo");
        return;
    }
    QTextEdit* memo = nullptr;
    const std::unique_ptr<QWidget> window = MemoWindow(memo);
    for (auto _ : state) {
        if (!ReadRtf(rtf, *memo->document()))
            state.SkipWithError("refused");
        PaintMemo(*memo);
    }
    state.counters["rtf_bytes"] = static_cast<double>(rtf.size());
}

// As the day window opens a memo read in the background and built into the memo a step at a
// time, with the event loop running: a timer every millisecond stands for the window's frames.
// first_frame_ms: from the start of the read to the first frame; first_text_ms: to the first
// text in the memo; built_ms: to the whole memo in it; laid_out_ms: to its last line laid out;
// longest_stall_ms: the longest time between two frames from the start to the last line;
// paint_ms: a frame of the memo scrolled to its middle, once all of it is in.
void BM_MemoOpenInBackground(benchmark::State& state)
{
    const QByteArray rtf = BenchMemo(static_cast<int>(state.range(0)));
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("memo"));
    QFile file(path);
    if (rtf.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size()) {
        state.SkipWithError("no memo");
        return;
    }
    file.close();
    QTextEdit* memo = nullptr;
    const std::unique_ptr<QWidget> window = MemoWindow(memo);
    QApplication::processEvents();
    double firstFrame = 0, firstText = 0, built = 0, laidOut = 0, stall = 0, paint = 0;
    for (auto _ : state) {
        memo->clear();
        QElapsedTimer clock;
        const auto now = [&clock] { return static_cast<double>(clock.nsecsElapsed()) / 1e6; };
        std::optional<double> first, text, builtAt;
        double lastFrame = 0, longest = 0;
        QTimer frames;
        QObject::connect(&frames, &QTimer::timeout, [&] {
            const double at = now();
            if (!first)
                first = at;
            longest = std::max(longest, at - lastFrame);
            lastFrame = at;
        });
        const QMetaObject::Connection typed = QObject::connect(memo, &QTextEdit::textChanged, [&] {
            if (!text && !memo->document()->isEmpty())
                text = now();
        });
        clock.start();
        frames.start(1);
        {
            const MemoLoad load(
                path.toStdString(), *memo->document(),
                [&](const RtfReadResult& loaded) {
                    if (!loaded)
                        state.SkipWithError("refused");
                    builtAt = now();
                },
                nullptr);
            while (!builtAt || !LaidOutToTheEnd(*memo->document()))
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        QObject::disconnect(typed);
        const double end = now();
        firstFrame += first.value_or(end);
        firstText += text.value_or(end);
        built += *builtAt;
        laidOut += end;
        stall += std::max(longest, end - lastFrame);
        QScrollBar& bar = *memo->verticalScrollBar();
        bar.setValue(bar.maximum() / 2);
        constexpr int Paints = 5;
        clock.restart();
        for (int i = 0; i < Paints; ++i)
            PaintMemo(*memo);
        paint += now() / Paints;
    }
    const auto perRun
        = [&state](double total) { return total / static_cast<double>(state.iterations()); };
    state.counters["rtf_bytes"] = static_cast<double>(rtf.size());
    state.counters["first_frame_ms"] = perRun(firstFrame);
    state.counters["first_text_ms"] = perRun(firstText);
    state.counters["built_ms"] = perRun(built);
    state.counters["laid_out_ms"] = perRun(laidOut);
    state.counters["longest_stall_ms"] = perRun(stall);
    state.counters["paint_ms"] = perRun(paint);
}

// Argument: the memo (see BenchMemo).
BENCHMARK(BM_MemoOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoOpenInBackground)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RtfLoadWordProcessor(benchmark::State& state)
{
    const QByteArray rtf = BenchMemo(static_cast<int>(state.range(0)));
    QTextDocument document;
    for (auto _ : state)
        benchmark::DoNotOptimize(tallowin::ReadRtf(rtf, document).ok);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * rtf.size());
    state.counters["rtf_bytes"] = static_cast<double>(rtf.size());
}
BENCHMARK(BM_RtfLoadWordProcessor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Argument: the memo's size in KB of RTF.
BENCHMARK(BM_RtfLoad)->Arg(2)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HtmlLoad)->Arg(2)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RtfSave)->Arg(2)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HtmlSave)->Arg(2)->Arg(1024)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (std::getenv("TALLOWIN_BENCH_MEMO") != nullptr) {
        benchmark::RegisterBenchmark("BM_MemoOpen/file", BM_MemoOpen)
            ->Arg(4)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_MemoOpenInBackground/file", BM_MemoOpenInBackground)
            ->Arg(4)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
