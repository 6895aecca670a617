// A sync killed at a random point loses nothing and doubles nothing: the terminal's sync runs as
// a child process against a real Radicale, through a proxy that counts its requests, and is
// killed with SIGKILL after a seeded number of them (plus a few milliseconds, so that some
// kills land while the server is answering) or after a seeded time; a second sync then
// completes, and the calendar of that machine, of the other machine and of a third one that
// syncs fresh, and the collection itself, hold exactly the tasks both sides meant to have.
//   TALLOWIN_KILL_ITERATIONS=N runs N kills for each seed instead of one.
#include "FaultProxy.h"
#include "RadicaleServer.h"
#include "SyncTestSupport.h"
#include "core/store/Calenderclasses.h"
#include "core/workspace/Workspace.h"
#include "support/TaskFiles.h"
#include "sync/Multistatus.h"
#include "sync/PasswordSource.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <random>

using namespace tallowin;
using namespace tallowin::testing;

namespace {

const DayNumber Dec21 = EncodeDate(2026, 12, 21); // a Monday

// What a task is meant to hold once everything is synced.
struct Meant {
    TaskRecord record;
    std::string memo;
    std::vector<DayNumber> ticks;
};

// The tasks both machines mean to have, by name, kept beside the changes made to them.
class Model {
public:
    void Add(const Workspace& w, const std::string& name, int i)
    {
        const bool weekly = i % 2 == 0;
        const DayNumber start = Dec21 + (weekly ? 0 : i);
        Meant m { MakeTask(0, name, start, weekly ? start + 364 : start,
                      weekly ? OccurrenceKind::Weekly : OccurrenceKind::Once),
            i % 3 == 0 ? std::string() : "memo of " + name, {} };
        if (i % 4 == 1)
            m.ticks = { start };
        if (weekly && i % 4 == 0)
            m.ticks = { start, start + 7 };
        w.Add(m.record, m.memo, m.ticks);
        tasks_[name] = m;
    }
    void Rename(const Workspace& w, const std::string& name, const std::string& to)
    {
        w.Rename(Id(name), to);
        Meant m = tasks_.at(name);
        m.record.SetName(to);
        tasks_.erase(name);
        tasks_[to] = m;
    }
    void SetMemo(const Workspace& w, const std::string& name, const std::string& memo)
    {
        w.SetMemo(Id(name), memo);
        tasks_.at(name).memo = memo;
    }
    void SetTicks(const Workspace& w, const std::string& name)
    {
        Meant& m = tasks_.at(name);
        m.ticks = m.ticks.empty() ? std::vector<DayNumber> { m.record.startDay }
                                  : std::vector<DayNumber> {};
        w.SetTicks(Id(name), m.ticks);
    }
    void Delete(const Workspace& w, const std::string& name)
    {
        w.Delete(Id(name));
        tasks_.erase(name);
    }

    // The tasks as Workspace::Describe tells a calendar holding exactly them.
    [[nodiscard]] std::vector<std::string> Describe() const
    {
        const Workspace expected;
        expected.Open();
        for (const auto& [name, m] : tasks_)
            expected.Add(m.record, m.memo, m.ticks);
        return expected.Describe();
    }
    [[nodiscard]] std::size_t Size() const { return tasks_.size(); }

private:
    static std::int32_t Id(const std::string& name)
    {
        const std::vector<std::int32_t> ids = TasksNamed(name);
        EXPECT_EQ(ids.size(), 1U) << name;
        return ids.empty() ? 0 : ids.front();
    }
    std::map<std::string, Meant> tasks_;
};

std::string Name(const std::string& prefix, int i)
{
    return prefix + " " + std::to_string(i);
}

// The lines only `holds` has ("+ ") and those only `meant` has ("- ").
std::string Differences(
    const std::vector<std::string>& holds, const std::vector<std::string>& meant)
{
    std::vector<std::string> more, less;
    std::set_difference(
        holds.begin(), holds.end(), meant.begin(), meant.end(), std::back_inserter(more));
    std::set_difference(
        meant.begin(), meant.end(), holds.begin(), holds.end(), std::back_inserter(less));
    std::string out;
    for (const std::string& line : more)
        out += "+ " + line + "\n";
    for (const std::string& line : less)
        out += "- " + line + "\n";
    return out;
}

struct Child {
    bool killed = false; // false: it ended before the kill came
    int status = -1;
    QString out, err;
};

// `tallowin-cli --folder DIR sync` as a child process; `kill`, when given, is called with its
// process id once it runs and returns at once.
Child RunSync(const Workspace& w, const std::function<void(qint64 pid)>& kill = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(sync::PasswordVariable), Password);
    env.insert(
        QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    p.setProcessEnvironment(env);
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(45000, &loop, &QEventLoop::quit);
    p.start(QStringLiteral(TALLOWIN_CLI),
        { QStringLiteral("--folder"), QString::fromStdString(w.Folder().string()),
            QStringLiteral("sync") });
    EXPECT_TRUE(p.waitForStarted());
    if (kill)
        kill(p.processId());
    if (p.state() != QProcess::NotRunning)
        loop.exec();
    EXPECT_EQ(p.state(), QProcess::NotRunning) << "the sync did not end";
    const bool crashed = p.exitStatus() == QProcess::CrashExit;
    return { crashed, crashed ? -1 : p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
        QString::fromUtf8(p.readAllStandardError()) };
}

// The resources the collection holds now.
std::size_t ResourcesOn(const QUrl& collection)
{
    const sync::DavReply reply = SendNow(User, Password, "PROPFIND", collection,
        "<?xml version=\"1.0\"?><d:propfind xmlns:d=\"DAV:\"><d:prop><d:getetag/></d:prop>"
        "</d:propfind>",
        { { "Depth", "1" } });
    EXPECT_EQ(reply.status, 207);
    const sync::Multistatus listing = sync::ParseMultistatus(reply.body);
    EXPECT_TRUE(listing.ok) << listing.error.toStdString();
    std::size_t count = 0;
    for (const sync::DavResponse& r : listing.responses)
        count += r.href.endsWith(QLatin1StringView(".ics")) ? 1 : 0;
    return count;
}

void ExpectOk(const sync::SyncSummary& s)
{
    EXPECT_TRUE(s.ok) << s.Lines().join('\n').toStdString();
}

// B makes `count` tasks ("Base 0"...) and syncs with `bUrl`; A takes them through `aUrl`.
void StartTogether(Model& model, int count, const Workspace& b, const QUrl& bUrl,
    const Workspace& a, const QUrl& aUrl)
{
    b.Open();
    for (int i = 0; i < count; ++i)
        model.Add(b, Name("Base", i), i);
    ExpectOk(b.Sync(bUrl));
    ExpectOk(a.Sync(aUrl));
}

class KillDuringSync : public ::testing::TestWithParam<int> {
protected:
    RadicaleServer server { User.toStdString(), Password.toStdString() };
    FaultProxy proxy { server.Root() };

    void RunOnce(std::mt19937& random, int iteration);
};

void KillDuringSync::RunOnce(std::mt19937& random, int iteration)
{
    const QUrl calendar = server.MakeCalendar(QStringLiteral("kill-%1").arg(iteration));
    const QUrl viaProxy = proxy.Via(calendar); // A's every sync: its state keeps this url
    const Workspace a, b;
    Model model;

    StartTogether(model, 20, b, calendar, a, viaProxy);

    // Both change them apart, each on tasks of its own, and B sends its changes.
    a.Open();
    for (int i = 0; i < 12; ++i)
        model.Add(a, Name("New on A", i), i);
    for (int i = 0; i < 3; ++i)
        model.Rename(a, Name("Base", i), Name("Base", i) + " renamed on A");
    model.SetMemo(a, Name("Base", 3), "memo changed on A");
    model.SetMemo(a, Name("Base", 4), "");
    model.SetTicks(a, Name("Base", 5));
    model.Delete(a, Name("Base", 6));
    model.Delete(a, Name("Base", 7));
    b.Open();
    for (int i = 0; i < 6; ++i)
        model.Add(b, Name("New on B", i), i);
    for (int i = 10; i < 13; ++i)
        model.Rename(b, Name("Base", i), Name("Base", i) + " renamed on B");
    model.SetMemo(b, Name("Base", 13), "memo changed on B");
    model.SetTicks(b, Name("Base", 14));
    model.Delete(b, Name("Base", 15));
    model.Delete(b, Name("Base", 16));
    ExpectOk(b.Sync(calendar));

    // A's sync is killed: after its Nth request reached the proxy and a few milliseconds, or
    // after some time from its start (reading the calendar, before its first request).
    // The sync sends 22 requests: the listing, one fetch, 18 uploads and 2 deletions.
    const bool byRequest = std::uniform_int_distribution<int>(0, 3)(random) != 0;
    const int afterRequest = std::uniform_int_distribution<int>(1, 22)(random);
    const int delayMs = std::uniform_int_distribution<int>(0, byRequest ? 30 : 400)(random);
    int seen = 0;
    qint64 child = 0;
    const auto killChild = [&] { ::kill(static_cast<pid_t>(child), SIGKILL); };
    proxy.SetRule([&](const ProxiedRequest&) -> std::optional<Fault> {
        if (byRequest && ++seen == afterRequest)
            QTimer::singleShot(delayMs, killChild);
        return std::nullopt;
    });
    const Child killed = RunSync(a, [&](qint64 pid) {
        child = pid;
        if (!byRequest)
            QTimer::singleShot(delayMs, killChild);
    });
    proxy.SetRule({});
    const std::string where
        = (byRequest ? "after request " + std::to_string(afterRequest) + " + " : "after ")
        + std::to_string(delayMs) + " ms";
    std::cout << "[ kill     ] seed " << GetParam() << " iteration " << iteration << ": " << where
              << (killed.killed ? ", killed"
                                : ", ended first (status " + std::to_string(killed.status) + ")")
              << '\n';
    SCOPED_TRACE("killed " + where);

    const Child second = RunSync(a);
    ASSERT_EQ(second.status, 0) << second.out.toStdString() << second.err.toStdString();
    const Child idle = RunSync(a);
    ASSERT_EQ(idle.status, 0) << idle.err.toStdString();
    EXPECT_TRUE(idle.out.contains(QStringLiteral("From the server: 0 added, 0 changed, 0 deleted.\n"
                                                 "To the server: 0 added, 0 changed, 0 deleted.")))
        << "a sync after the finishing one still had work: " << idle.out.toStdString();

    ExpectOk(b.Sync(calendar));
    const Workspace fresh;
    ExpectOk(fresh.Sync(calendar));
    const std::vector<std::string> meant = model.Describe();
    for (const Workspace* w : { &a, &b, &fresh }) {
        const std::vector<std::string> holds = w->Describe();
        EXPECT_TRUE(holds == meant) << (w == &a ? "A"
                : w == &b                       ? "B"
                                                : "a fresh machine")
                                    << " holds, against what was meant:\n"
                                    << Differences(holds, meant);
    }
    EXPECT_EQ(ResourcesOn(calendar), model.Size());
}

TEST_P(KillDuringSync, ShouldLoseAndDoubleNothingWhenTheSyncIsKilled)
{
    const int iterations = qEnvironmentVariableIntValue("TALLOWIN_KILL_ITERATIONS");
    std::mt19937 random(static_cast<std::mt19937::result_type>(GetParam()));
    for (int i = 0; i < std::max(iterations, 1) && !HasFatalFailure(); ++i)
        RunOnce(random, i);
}

INSTANTIATE_TEST_SUITE_P(Seeds, KillDuringSync, ::testing::Range(1, 7));

// What the kills found: a task deleted here keeps its id in the state until the server's copy
// is removed; a task the same sync brings in must not take that id, or the next sync takes it
// for the deleted one and sends it over the resource being removed, doubling it. New ids count
// up from the clock's seconds past those in use, so the deleted task is the newest of many.
TEST(SyncIds, ShouldGiveNoNewTaskTheIdOfOneWhoseRemovalIsStillToBeDone)
{
    const RadicaleServer server { User.toStdString(), Password.toStdString() };
    const QUrl calendar = server.MakeCalendar(QStringLiteral("ids"));
    FaultProxy proxy { server.Root() };
    const QUrl viaProxy = proxy.Via(calendar);
    const Workspace a, b;
    Model model;
    StartTogether(model, 40, b, calendar, a, viaProxy);
    a.Open();
    std::int32_t newest = 0;
    std::string newestName;
    for (const cTask* t = FirstTask(TaskList); t; t = t->next)
        if (t->record.id > newest) {
            newest = t->record.id;
            newestName = std::string(t->record.Name());
        }
    model.Delete(a, newestName);
    b.Open();
    model.Add(b, "New on B", 1);
    ExpectOk(b.Sync(calendar));

    // The removal fails this time; the new task comes in.
    proxy.SetRule([](const ProxiedRequest& request) -> std::optional<Fault> {
        if (request.method == "DELETE")
            return Fault { 500, {} };
        return std::nullopt;
    });
    const sync::SyncSummary failed = a.Sync(viaProxy);
    ExpectOk(failed);
    EXPECT_EQ(failed.added, 1);
    EXPECT_EQ(failed.removed, 0);
    proxy.SetRule({});
    ExpectOk(a.Sync(viaProxy));
    ExpectOk(b.Sync(calendar));

    const std::vector<std::string> meant = model.Describe();
    EXPECT_EQ(Differences(a.Describe(), meant), "");
    EXPECT_EQ(Differences(b.Describe(), meant), "");
    EXPECT_EQ(ResourcesOn(calendar), model.Size());
}

} // namespace
