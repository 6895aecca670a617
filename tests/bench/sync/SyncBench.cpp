// The sync against a local Radicale (started here on a free loopback port): the first sync of
// 1,000 tasks into an empty collection, and an incremental sync of one changed task in a
// calendar of 10,000 already in step. Each is timed once (a sync changes what the next one
// finds); "requests" counts the requests the sync sent.
//   build/bench/tests/bench/sync/bench_sync
#include "core/ical/IcalExport.h"
#include "core/store/Calenderclasses.h"
#include "core/sync/LocalSync.h"
#include "core/workspace/Workspace.h"
#include "platform/rtf/MemoText.h"
#include "support/TaskFiles.h"
#include "support/TempFolder.h"
#include "sync/RadicaleServer.h"
#include "sync/SyncTestSupport.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace tallowin;
using namespace tallowin::testing;

namespace {

// `count` tasks with a memo each, written at once (the memos plainly: setting up is not timed).
void Fill(const Workspace& w, int count)
{
    w.Open();
    const DayNumber start = EncodeDate(2026, 1, 5);
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
        AppendTask(MakeTask(1000 + i, "Task " + std::to_string(i), start + i % 365, start + 730,
            i % 2 ? OccurrenceKind::Weekly : OccurrenceKind::Once));
        texts.push_back("memo of task " + std::to_string(i));
    }
    if (!SaveTasks(DataPath(TaskFileName)))
        std::abort();
    const std::vector<std::vector<unsigned char>> memos = MemoFilesOfTexts(texts);
    for (int i = 0; i < count; ++i)
        WriteBytes(MemoPath(1000 + i), memos[static_cast<std::size_t>(i)]);
}

void BM_FirstSync(benchmark::State& state)
{
    const RadicaleServer server(User.toStdString(), Password.toStdString());
    const QUrl calendar = server.MakeCalendar(QStringLiteral("tasks"));
    const Workspace w;
    Fill(w, static_cast<int>(state.range(0)));
    sync::SyncSummary s;
    for (auto _ : state)
        s = w.Sync(calendar);
    if (!s.ok)
        state.SkipWithError(s.error.toUtf8().constData());
    state.counters["requests"] = s.requests;
    state.counters["created"] = s.created;
}

// Puts the open calendar's tasks on the server in one request, as resources of the whole
// collection: Radicale takes a PUT of the collection itself in one go, where one PUT per task
// at 10,000 takes many minutes. The first sync then pairs each task with its resource by content.
void Seed(const QUrl& calendar)
{
    std::vector<sync::Upload> uploads;
    for (const cTask* t = FirstTask(TaskList); t; t = t->next)
        uploads.push_back({ t->record.id, {}, {}, {}, 0, false });
    sync::SyncState state;
    state.origin = "5eed";
    QByteArray all = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Orvane//Tallowin//EN\r\n";
    for (const std::string& body : sync::UploadBodies(
             uploads, state, calendar.path().toStdString(), &MemoPlainTexts, ical::UtcStampNow())) {
        const std::size_t begin = body.find("BEGIN:VEVENT");
        const std::size_t end = body.find("END:VCALENDAR");
        all += QByteArray::fromStdString(body.substr(begin, end - begin));
    }
    all += "END:VCALENDAR\r\n";
    sync::DavClient client(User, Password, { 600000, sync::DavLimits {}.maxResponseBytes });
    sync::DavReply reply;
    QEventLoop loop;
    client.Send("PUT", calendar, all, { { "Content-Type", "text/calendar" } },
        [&](const sync::DavReply& r) {
            reply = r;
            loop.quit();
        });
    loop.exec();
    if (reply.status / 100 != 2) {
        std::fprintf(stderr, "seeding failed: %d %s\n", reply.status, qPrintable(reply.error));
        std::abort();
    }
}

void BM_IncrementalSyncOfOneChange(benchmark::State& state)
{
    const RadicaleServer server(User.toStdString(), Password.toStdString());
    const QUrl calendar = server.MakeCalendar(QStringLiteral("tasks"));
    const Workspace w;
    Fill(w, static_cast<int>(state.range(0)));
    Seed(calendar);
    QElapsedTimer first;
    first.start();
    const sync::SyncSummary setUp = w.Sync(calendar);
    state.counters["first_sync_s"] = static_cast<double>(first.elapsed()) / 1000;
    w.Open();
    w.Rename(1000 + static_cast<std::int32_t>(state.range(0)) / 2, "Changed task");
    sync::SyncSummary s;
    for (auto _ : state)
        s = w.Sync(calendar);
    if (!setUp.ok || !s.ok)
        state.SkipWithError((setUp.error + s.error).toUtf8().constData());
    state.counters["requests"] = s.requests;
    state.counters["replaced"] = s.replaced;
    state.counters["first_sync_requests"] = setUp.requests;
    state.counters["first_sync_created"] = setUp.created;
}

BENCHMARK(BM_FirstSync)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IncrementalSyncOfOneChange)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
