// Two-way sync against a real Radicale, started by each test on a free loopback port: two
// workspaces stand for two machines syncing one collection.
#include "FaultProxy.h"
#include "RadicaleServer.h"
#include "SyncTestSupport.h"
#include "core/month/CheckMarks.h"
#include "core/store/Calenderclasses.h"
#include "core/sync/SyncState.h"
#include "core/workspace/Workspace.h"
#include "platform/WorkspaceLock.h"
#include "support/TaskFiles.h"
#include "sync/Discovery.h"
#include "sync/PasswordSource.h"

#include <QEventLoop>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sys/resource.h>

using namespace tallowin;
using namespace tallowin::testing;

namespace {

const DayNumber Dec21 = EncodeDate(2026, 12, 21); // a Monday
const DayNumber Dec28 = EncodeDate(2026, 12, 28);

TaskRecord Weekly(const std::string& name, DayNumber start)
{
    return MakeTask(0, name, start, start + 365, OccurrenceKind::Weekly);
}

TaskRecord Once(const std::string& name, DayNumber day)
{
    return MakeTask(0, name, day, day, OccurrenceKind::Once);
}

std::int32_t Only(const std::string& name)
{
    const std::vector<std::int32_t> ids = TasksNamed(name);
    EXPECT_EQ(ids.size(), 1U) << name;
    return ids.empty() ? 0 : ids.front();
}

bool HasLine(const std::vector<std::string>& lines, const std::string& part)
{
    return std::any_of(lines.begin(), lines.end(),
        [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

// Every file of the Data folder but the sync state, by name.
std::map<std::string, std::vector<unsigned char>> CalendarFiles(const Workspace& w)
{
    std::map<std::string, std::vector<unsigned char>> files;
    for (const auto& entry : std::filesystem::directory_iterator(w.Data()))
        if (entry.path().filename() != "Default-caldav.sync")
            files[entry.path().filename().string()] = ReadBytes(entry.path());
    return files;
}

class Sync : public ::testing::Test {
protected:
    RadicaleServer server { User.toStdString(), Password.toStdString() };
    QUrl calendar = server.MakeCalendar(QStringLiteral("tasks"));
    Workspace a, b;

    void ExpectOk(const sync::SyncSummary& s)
    {
        EXPECT_TRUE(s.ok) << s.Lines().join('\n').toStdString();
    }
};

TEST_F(Sync, ShouldCarryCreateChangeDeleteMemoAndTickBothWays)
{
    // Machine A makes three tasks, one with a memo and one with ticks.
    a.Open();
    a.Add(Weekly("Dentist", Dec21), "Bring the card");
    a.Add(Weekly("Gym class", Dec21), "", { Dec21, Dec28 });
    a.Add(Once("Call Bob", Dec28));
    const sync::SyncSummary first = a.Sync(calendar);
    ExpectOk(first);
    EXPECT_EQ(first.created, 3);

    const sync::SyncSummary fromA = b.Sync(calendar);
    ExpectOk(fromA);
    EXPECT_EQ(fromA.added, 3);
    const std::vector<std::string> seen = b.Describe();
    EXPECT_EQ(seen, a.Describe());
    EXPECT_TRUE(HasLine(seen, "Dentist | 2 " + std::to_string(Dec21)));
    EXPECT_TRUE(HasLine(seen, "memo Bring the card"));
    EXPECT_TRUE(HasLine(seen, "ticks " + std::to_string(Dec21) + " " + std::to_string(Dec28)));

    // Machine B changes a name, a memo and a tick, deletes one and makes one.
    b.Open();
    b.Rename(Only("Dentist"), "Dentist at 9");
    b.SetMemo(Only("Call Bob"), "About the car");
    b.SetTicks(Only("Gym class"), { Dec28 });
    const std::int32_t gone = Only("Call Bob");
    b.Delete(gone);
    b.Add(Once("New from B", Dec21), "made on B");
    const sync::SyncSummary fromB = b.Sync(calendar);
    ExpectOk(fromB);
    EXPECT_EQ(fromB.created, 1);
    EXPECT_EQ(fromB.replaced, 2);
    EXPECT_EQ(fromB.removed, 1);

    const sync::SyncSummary back = a.Sync(calendar);
    ExpectOk(back);
    EXPECT_EQ(back.added, 1);
    EXPECT_EQ(back.changed, 2);
    EXPECT_EQ(back.deleted, 1);
    const std::vector<std::string> now = a.Describe();
    EXPECT_EQ(now, b.Describe());
    EXPECT_TRUE(HasLine(now, "Dentist at 9"));
    EXPECT_TRUE(HasLine(now, "New from B"));
    EXPECT_TRUE(HasLine(now, "memo made on B"));
    EXPECT_FALSE(HasLine(now, "Call Bob"));
    EXPECT_TRUE(HasLine(now, "Gym class | 2 " + std::to_string(Dec21)));
    EXPECT_TRUE(HasLine(now, "| ticks " + std::to_string(Dec28)));
    EXPECT_FALSE(HasLine(now, "ticks " + std::to_string(Dec21)));

    // A takes a memo away and the last tick back; B sees both. Nothing else moves.
    a.Open();
    a.SetMemo(Only("Dentist at 9"), "");
    a.SetTicks(Only("Gym class"), {});
    ExpectOk(a.Sync(calendar));
    const sync::SyncSummary last = b.Sync(calendar);
    ExpectOk(last);
    EXPECT_EQ(last.changed, 2);
    EXPECT_EQ(b.Describe(), a.Describe());
    EXPECT_FALSE(HasLine(b.Describe(), "Bring the card"));

    // In step: a sync sends nothing and changes nothing.
    const sync::SyncSummary idle = a.Sync(calendar);
    ExpectOk(idle);
    EXPECT_EQ(
        idle.added + idle.changed + idle.deleted + idle.created + idle.replaced + idle.removed, 0);
    EXPECT_EQ(idle.requests, 1); // the sync-collection report alone
}

TEST_F(Sync, ShouldKeepBothVersionsOfATaskChangedOnBothSides)
{
    a.Open();
    a.Add(Weekly("Dentist", Dec21), "memo of the first");
    ExpectOk(a.Sync(calendar));
    ExpectOk(b.Sync(calendar));
    a.Open();
    a.Rename(Only("Dentist"), "Dentist on A");
    b.Open();
    b.Rename(Only("Dentist"), "Dentist on B");
    ExpectOk(b.Sync(calendar));

    const sync::SyncSummary s = a.Sync(calendar);
    ExpectOk(s);
    EXPECT_EQ(s.conflicts, QStringList { "Dentist on A" });
    EXPECT_TRUE(s.Lines().join('\n').contains("\"Dentist on A (conflict)\""));
    const std::vector<std::string> kept = a.Describe();
    ASSERT_EQ(kept.size(), 2U);
    EXPECT_TRUE(HasLine(kept, "Dentist on A (conflict) |"));
    EXPECT_TRUE(HasLine(kept, "Dentist on B |"));
    EXPECT_EQ(
        std::count_if(kept.begin(), kept.end(),
            [](const std::string& l) { return l.ends_with("memo memo of the first | ticks"); }),
        2);
    ExpectOk(b.Sync(calendar));
    EXPECT_EQ(b.Describe(), kept);
}

// A sync of `w` while this process may write no file larger than 16 KB (RLIMIT_FSIZE).
sync::SyncSummary SyncWritingSmallFilesOnly(const Workspace& w, const QUrl& url)
{
    rlimit limit {};
    EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit small { 16384, limit.rlim_max };
    const auto previous = std::signal(SIGXFSZ, SIG_IGN); // a write past it fails, EFBIG
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    sync::SyncSummary summary = w.Sync(url);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(summary.ok);
    EXPECT_TRUE(summary.error.contains(QStringLiteral("could not be changed")))
        << summary.error.toStdString();
    return summary;
}

// The server's version of a task cannot be written here (its memo is larger than this process
// may write): the sync fails with the calendar as it was and nothing taken for in step, so that
// once the memo can be written the next sync brings the change in.
TEST_F(Sync, ShouldFailWhenTheServersVersionCannotBeWrittenAndBringItInLater)
{
    a.Open();
    a.Add(Weekly("Shared", Dec21), "first words");
    ExpectOk(a.Sync(calendar));
    ExpectOk(b.Sync(calendar));
    b.Open();
    b.SetMemo(Only("Shared"), std::string(40000, 'w'));
    ExpectOk(b.Sync(calendar));
    const std::vector<std::string> before = a.Describe();

    (void)SyncWritingSmallFilesOnly(a, calendar);
    EXPECT_EQ(a.Describe(), before);

    ExpectOk(a.Sync(calendar));
    EXPECT_EQ(a.Describe(), b.Describe());
    EXPECT_TRUE(HasLine(a.Describe(), "memo wwww"));
}

// Our version of a conflict cannot be kept as a copy (its memo is too large to write): the sync
// fails before the server's version takes the task, and the next one keeps both.
TEST_F(Sync, ShouldFailWhenOurVersionOfAConflictCannotBeKept)
{
    a.Open();
    a.Add(Weekly("Shared", Dec21), "first words");
    ExpectOk(a.Sync(calendar));
    ExpectOk(b.Sync(calendar));
    b.Open();
    b.Rename(Only("Shared"), "Shared on b");
    ExpectOk(b.Sync(calendar));
    a.Open();
    a.Rename(Only("Shared"), "Shared on a");
    a.SetMemo(Only("Shared on a"), std::string(40000, 'o'));
    const std::vector<std::string> before = a.Describe();

    (void)SyncWritingSmallFilesOnly(a, calendar);
    EXPECT_EQ(a.Describe(), before);

    ExpectOk(a.Sync(calendar));
    ExpectOk(b.Sync(calendar));
    const std::vector<std::string> kept = a.Describe();
    EXPECT_EQ(b.Describe(), kept);
    ASSERT_EQ(kept.size(), 2U);
    EXPECT_TRUE(HasLine(kept, "Shared on a (conflict) |"));
    EXPECT_TRUE(HasLine(kept, "Shared on b | 2 " + std::to_string(Dec21)));
    EXPECT_TRUE(HasLine(kept, "memo oooo"));
}

// A memo or a month's ticks that cannot be read (a folder in the file's place) would count as
// empty and take the server's away: the sync refuses, naming it, with both sides as they were;
// once it can be read the next sync brings the other machine's change in.
TEST_F(Sync, ShouldChangeNothingWhileAMemoOrTicksCannotBeRead)
{
    a.Open();
    const std::int32_t id = a.Add(Weekly("Shared", Dec21), "first words", { Dec21 });
    ExpectOk(a.Sync(calendar));
    ExpectOk(b.Sync(calendar));
    b.Open();
    b.SetMemo(Only("Shared"), "changed on b");
    ExpectOk(b.Sync(calendar));
    const std::vector<std::string> onB = b.Describe();
    for (const std::filesystem::path& file :
        { a.Data() / ("Default-" + std::to_string(id)), a.Data() / "Default-CK12012026.cks" }) {
        SCOPED_TRACE(file.filename().string());
        ASSERT_TRUE(std::filesystem::is_regular_file(file));
        const std::filesystem::path aside = file.string() + ".aside";
        std::filesystem::rename(file, aside);
        std::filesystem::create_directory(file);
        const sync::SyncSummary refused = a.Sync(calendar);
        EXPECT_FALSE(refused.ok);
        EXPECT_TRUE(refused.error.contains(QString::fromStdString(file.filename().string())))
            << refused.error.toStdString();
        ExpectOk(b.Sync(calendar));
        EXPECT_EQ(b.Describe(), onB);
        std::filesystem::remove(file);
        std::filesystem::rename(aside, file);
    }
    ExpectOk(a.Sync(calendar));
    EXPECT_EQ(a.Describe(), onB);
    EXPECT_TRUE(HasLine(onB, "memo changed on b"));
}

// Faults the real server will not give, made by a proxy in front of it. Each leaves a clear
// message, the state readable, and the next sync finishes the work.
TEST_F(Sync, ShouldStopOnFaultsAndCarryOnAtTheNextSync)
{
    struct Case {
        const char* what;
        std::function<std::optional<Fault>(const ProxiedRequest&)> rule;
        const char* message; // in the error, or in the notes when the sync still ends well
        bool endsWell = false;
        bool calendarUnchanged = true; // the fault comes before the calendar's own step
    };
    const auto listing = [](const ProxiedRequest& r) {
        return r.method == "REPORT" && r.body.contains("sync-collection");
    };
    const auto multiget = [](const ProxiedRequest& r) {
        return r.method == "REPORT" && r.body.contains("calendar-multiget");
    };
    const auto puts = [](const ProxiedRequest& r) { return r.method == "PUT"; };
    const auto when = [](auto match, Fault fault) {
        return [match, fault](const ProxiedRequest& r) -> std::optional<Fault> {
            return match(r) ? std::optional<Fault>(fault) : std::nullopt;
        };
    };
    const Case cases[] = {
        { "refused login",
            [](const ProxiedRequest&) {
                return Fault { 401, "no" };
            },
            "refused the login of \"ann\"" },
        { "malformed listing",
            when(listing, Fault { 207, "<multistatus xmlns=\"DAV:\"><response>" }),
            "the server's listing cannot be read" },
        { "malformed events", when(multiget, Fault { 207, "<multistatus xmlns=\"DAV:\"><resp" }),
            "the server's events cannot be read" },
        { "a huge answer", when(multiget, Fault { 0, {}, false, 3 << 20 }),
            "larger than 1048576 bytes" },
        { "a hang past the timeout", when(multiget, Fault { 0, {}, true }),
            "did not answer within 1.5 seconds" },
        { "a full server", when(puts, Fault { 507, {} }), "no room left", false, false },
        { "a change on the server meanwhile", when(puts, Fault { 412, {} }),
            "changed on the server during the sync", true, false },
    };
    FaultProxy proxy(server.Root());
    int collection = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // B has changed one task on the server and A has made a new one since their last sync.
        const QUrl target = server.MakeCalendar(QStringLiteral("c%1").arg(++collection));
        const QUrl url = proxy.Via(target);
        Workspace x, y;
        x.Open();
        x.Add(Weekly("Shared", Dec21), "first words");
        ExpectOk(x.Sync(url));
        ExpectOk(y.Sync(url));
        y.Open();
        y.SetMemo(Only("Shared"), "changed on y");
        ExpectOk(y.Sync(url));
        x.Open();
        x.Add(Once("Only on x", Dec28));
        const auto before = CalendarFiles(x);

        proxy.SetRule(c.rule);
        const sync::SyncSummary failed = x.Sync(url, { 1500, 1 << 20 });
        proxy.SetRule({});
        EXPECT_EQ(failed.ok, c.endsWell);
        const QString told = (failed.error + '\n' + failed.notes.join('\n'));
        EXPECT_TRUE(told.contains(QLatin1StringView(c.message))) << told.toStdString();
        if (c.calendarUnchanged) {
            EXPECT_EQ(CalendarFiles(x), before);
        }
        x.Open();
        EXPECT_TRUE(sync::ReadSyncState(sync::SyncStatePath()));

        ExpectOk(x.Sync(url));
        ExpectOk(y.Sync(url));
        const std::vector<std::string> both = x.Describe();
        EXPECT_EQ(y.Describe(), both);
        EXPECT_TRUE(HasLine(both, "Only on x"));
        EXPECT_TRUE(HasLine(both, "memo changed on y"));
        EXPECT_EQ(both.size(), 2U);
    }
}

TEST_F(Sync, ShouldTellAServerThatIsNotThere)
{
    QUrl nowhere = calendar;
    nowhere.setPort(FreePort());
    const sync::SyncSummary s = a.Sync(nowhere);
    EXPECT_FALSE(s.ok);
    EXPECT_TRUE(s.error.contains(QStringLiteral("no answer from the server")))
        << s.error.toStdString();
}

TEST(SyncUrls, ShouldRefusePlainHttpExceptToThisMachine)
{
    const std::pair<const char*, bool> cases[] = {
        { "https://dav.example.org/cal/", true },
        { "http://127.0.0.1:5232/ann/cal/", true },
        { "http://127.9.9.9/cal/", true },
        { "http://localhost/cal/", true },
        { "http://[::1]:8080/cal/", true },
        { "http://dav.example.org/cal/", false },
        { "http://192.168.1.10/cal/", false },
        { "ftp://127.0.0.1/cal/", false },
        { "not a url", false },
    };
    for (const auto& [url, allowed] : cases)
        EXPECT_EQ(!sync::RefusedUrl(QUrl(QString::fromLatin1(url))).has_value(), allowed) << url;
}

TEST_F(Sync, ShouldLeaveWhatItCannotMapOnTheServer)
{
    // A journal entry and an event whose rule no task kind can hold, written by another client.
    const QByteArray journal = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//EN\r\n"
                               "BEGIN:VJOURNAL\r\nUID:j1\r\nDTSTAMP:20261201T000000Z\r\n"
                               "SUMMARY:Diary\r\nEND:VJOURNAL\r\nEND:VCALENDAR\r\n";
    const QByteArray hourly = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//EN\r\n"
                              "BEGIN:VEVENT\r\nUID:h1\r\nDTSTAMP:20261201T000000Z\r\n"
                              "DTSTART:20261221T090000Z\r\nRRULE:FREQ=HOURLY\r\n"
                              "SUMMARY:Every hour\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    const QUrl journalUrl = calendar.resolved(QUrl("journal.ics"));
    const QUrl hourlyUrl = calendar.resolved(QUrl("hourly.ics"));
    for (const auto& [url, body] : { std::pair { journalUrl, journal }, { hourlyUrl, hourly } })
        ASSERT_EQ(SendNow(User, Password, "PUT", url, body,
                      { { "Content-Type", "text/calendar" }, { "If-None-Match", "*" } })
                      .status,
            201);
    a.Open();
    a.Add(Once("Mine", Dec21));
    const sync::SyncSummary s = a.Sync(calendar);
    ExpectOk(s);
    EXPECT_EQ(s.leftOnServer.size(), 2);
    EXPECT_TRUE(s.leftOnServer.join('\n').contains(QStringLiteral("\"Every hour\"")));
    EXPECT_TRUE(s.Lines().join('\n').contains(QStringLiteral("Left on the server")));
    EXPECT_EQ(a.Describe().size(), 1U);

    // Deleting every task of ours deletes none of theirs.
    a.Open();
    a.Delete(Only("Mine"));
    const sync::SyncSummary again = a.Sync(calendar);
    ExpectOk(again);
    EXPECT_EQ(again.removed, 1);
    for (const QUrl& url : { journalUrl, hourlyUrl })
        EXPECT_EQ(SendNow(User, Password, "GET", url, {}, {}).status, 200)
            << url.toString().toStdString();
}

TEST_F(Sync, ShouldReadAndBeReadByAnIndependentClient)
{
    const auto python = [&](const QString& mode) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(sync::PasswordVariable), Password);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("/usr/bin/python3"),
            { QStringLiteral(TALLOWIN_SYNC_TESTS "/caldav_client.py"), mode, calendar.toString(),
                User });
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    python(QStringLiteral("write"));
    a.Open();
    TaskRecord rent = MakeTask(
        0, "Pay rent", EncodeDate(2027, 1, 15), EncodeDate(2027, 12, 31), OccurrenceKind::Monthly);
    ASSERT_TRUE(SetInterval(rent, 2));
    a.Add(rent);
    ExpectOk(a.Sync(calendar));

    a.Open();
    const cTask* meeting = FindTask(Only("Team meeting"));
    ASSERT_NE(meeting, nullptr);
    EXPECT_EQ(meeting->record.kind, static_cast<std::int8_t>(OccurrenceKind::Weekly));
    EXPECT_EQ(meeting->record.startDay, EncodeDate(2027, 1, 4));
    EXPECT_EQ(meeting->record.endDay, EncodeDate(2027, 3, 1));
    EXPECT_TRUE(HasLine(a.Describe(), "memo Room 4"));

    const QStringList events = python(QStringLiteral("read")).trimmed().split('\n');
    ASSERT_EQ(events.size(), 2) << events.join('\n').toStdString();
    EXPECT_TRUE(events[0].startsWith(QStringLiteral("Pay rent|2027-01-15|FREQ=MONTHLY;")))
        << events[0].toStdString();
    EXPECT_TRUE(events[0].contains(QStringLiteral("INTERVAL=2")));
    EXPECT_TRUE(events[0].contains(QStringLiteral("BYMONTHDAY=15")));
    EXPECT_TRUE(events[0].contains(QStringLiteral("UNTIL=20271231")));
    EXPECT_EQ(
        events[1], QStringLiteral("Team meeting|2027-01-04|FREQ=WEEKLY;UNTIL=20270301;BYDAY=MO"));
}

TEST_F(Sync, ShouldNeverWriteThePassword)
{
    a.Open();
    a.Add(Once("Secret holder", Dec21), "memo");
    ExpectOk(a.Sync(calendar));
    ExpectOk(a.Sync(calendar));
    const std::string plain = Password.toStdString();
    const std::string basic = (User + ':' + Password).toUtf8().toBase64().toStdString();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(a.Folder())) {
        if (!entry.is_regular_file())
            continue;
        const std::vector<unsigned char> bytes = ReadBytes(entry.path());
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_EQ(text.find(plain), std::string::npos) << entry.path();
        EXPECT_EQ(text.find(basic), std::string::npos) << entry.path();
    }
    // The state holds where and as whom, and nothing more.
    const sync::SyncStateRead read = sync::ReadSyncState(a.Data() / "Default-caldav.sync");
    ASSERT_TRUE(read);
    EXPECT_EQ(read.state.user, "ann");
    EXPECT_EQ(read.state.url, calendar.toString().toStdString());
    EXPECT_EQ(read.state.items.size(), 1U);
}

} // namespace

namespace {

// Every write is conditional: a change another client makes on the server between our listing
// and our write is refused by the server itself (412), and comes back as a conflict.
TEST_F(Sync, ShouldNeverOverwriteAChangeMadeOnTheServerDuringTheSync)
{
    FaultProxy proxy(server.Root());
    const QUrl url = proxy.Via(calendar);
    a.Open();
    a.Add(Weekly("Shared", Dec21));
    ExpectOk(a.Sync(url));
    a.Open();
    a.Rename(Only("Shared"), "Shared by A");
    bool changed = false;
    proxy.SetRule([&](const ProxiedRequest& r) -> std::optional<Fault> {
        if (r.method != "PUT" || changed)
            return std::nullopt;
        changed = true;
        const QUrl resource = server.Root().resolved(QUrl::fromEncoded(r.path));
        QByteArray body = SendNow(User, Password, "GET", resource, {}, {}).body;
        body.replace("SUMMARY:Shared", "SUMMARY:Shared by another");
        EXPECT_EQ(
            SendNow(User, Password, "PUT", resource, body, { { "Content-Type", "text/calendar" } })
                    .status
                / 100,
            2);
        return std::nullopt; // our PUT goes on to the server, which refuses it
    });
    const sync::SyncSummary s = a.Sync(url);
    ExpectOk(s);
    EXPECT_TRUE(changed);
    EXPECT_EQ(s.replaced, 0);
    EXPECT_TRUE(
        s.notes.join('\n').contains(QStringLiteral("changed on the server during the sync")));

    const sync::SyncSummary next = a.Sync(url);
    ExpectOk(next);
    EXPECT_EQ(next.conflicts, QStringList { "Shared by A" });
    const std::vector<std::string> kept = a.Describe();
    EXPECT_TRUE(HasLine(kept, "Shared by another |"));
    EXPECT_TRUE(HasLine(kept, "Shared by A (conflict) |"));
}

} // namespace

namespace {

struct Ran {
    int status = -1;
    QString out, err;
};

// `stopAt`, when given, is where the sync kills itself (TALLOWIN_SYNC_STOP_AT).
Ran RunCli(const QStringList& arguments, const std::optional<QString>& password,
    const QString& stopAt = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QString::fromLatin1(sync::PasswordVariable));
    if (password)
        env.insert(QString::fromLatin1(sync::PasswordVariable), *password);
    if (!stopAt.isEmpty())
        env.insert(QStringLiteral("TALLOWIN_SYNC_STOP_AT"), stopAt);
    env.insert(
        QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TALLOWIN_CLI), arguments);
    EXPECT_TRUE(p.waitForFinished(60000));
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
        QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError()) };
}

TEST_F(Sync, ShouldSyncFromTheTerminal)
{
    a.Open();
    a.Add(Once("From the terminal", Dec21), "typed");
    const QStringList folder { QStringLiteral("--folder"),
        QString::fromStdString(a.Folder().string()) };
    const QStringList setUp = folder
        + QStringList { QStringLiteral("sync"), QStringLiteral("--url"), calendar.toString(),
              QStringLiteral("--user"), User };

    const Ran notSetUp = RunCli(folder + QStringList { QStringLiteral("sync") }, Password);
    EXPECT_EQ(notSetUp.status, 2);
    EXPECT_TRUE(notSetUp.err.contains(QStringLiteral("no sync set up")))
        << notSetUp.err.toStdString();
    const Ran plainHttp = RunCli(folder
            + QStringList { QStringLiteral("sync"), QStringLiteral("--url"),
                QStringLiteral("http://dav.example.org/ann/tasks/"), QStringLiteral("--user"),
                User },
        Password);
    EXPECT_EQ(plainHttp.status, 2);
    EXPECT_TRUE(plainHttp.err.contains(QStringLiteral("plain http is refused")));
    const Ran noPassword = RunCli(setUp, std::nullopt);
    EXPECT_EQ(noPassword.status, 2);
    EXPECT_TRUE(noPassword.err.contains(QStringLiteral("TALLOWIN_SYNC_PASSWORD is not set")))
        << noPassword.err.toStdString();
    const Ran wrong = RunCli(setUp, QStringLiteral("not-it"));
    EXPECT_EQ(wrong.status, 2);
    EXPECT_TRUE(wrong.err.contains(QStringLiteral("refused the login"))) << wrong.err.toStdString();
    {
        const WorkspaceLock window(a.Data()); // as the open window holds it
        const Ran locked = RunCli(setUp, Password);
        EXPECT_EQ(locked.status, 2);
        EXPECT_TRUE(locked.err.contains(QStringLiteral("Tallowin has this folder open")));
    }

    const Ran first = RunCli(setUp, Password);
    EXPECT_EQ(first.status, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains(QStringLiteral("To the server: 1 added, 0 changed, 0 deleted.")))
        << first.out.toStdString();
    ExpectOk(b.Sync(calendar));
    EXPECT_EQ(b.Describe(), a.Describe());
    b.Open();
    b.Rename(Only("From the terminal"), "Changed on B");
    ExpectOk(b.Sync(calendar));
    const Ran again = RunCli(folder + QStringList { QStringLiteral("sync") }, Password);
    EXPECT_EQ(again.status, 0) << again.err.toStdString();
    EXPECT_TRUE(
        again.out.contains(QStringLiteral("From the server: 0 added, 1 changed, 0 deleted.")))
        << again.out.toStdString();
    EXPECT_TRUE(HasLine(a.Describe(), "Changed on B"));
    for (const Ran& r : { notSetUp, noPassword, wrong, first, again })
        EXPECT_FALSE((r.out + r.err).contains(Password));
}

} // namespace

namespace {

// The members of a collection, by a PROPFIND of depth 1: the hrefs of its .ics resources.
int MembersOf(const QUrl& collection)
{
    const sync::DavReply reply = SendNow(User, Password, "PROPFIND", collection,
        "<?xml version=\"1.0\"?><propfind xmlns=\"DAV:\"><prop><getetag/></prop></propfind>",
        { { "Depth", "1" } });
    return static_cast<int>(reply.body.count(".ics</href>"));
}

// A terminal sync killed at random points, again and again, while the other machine goes on
// changing the server: the next whole sync finishes the work, with nothing lost, nothing twice
// and no conflict that was not one.
TEST_F(Sync, ShouldLoseNothingWhenASyncIsKilled)
{
    b.Open();
    for (int i = 0; i < 30; ++i)
        b.Add(Weekly("From B " + std::to_string(i), Dec21 + i), "memo b" + std::to_string(i),
            { Dec21 + i });
    ExpectOk(b.Sync(calendar));
    a.Open();
    for (int i = 0; i < 30; ++i)
        a.Add(Once("From A " + std::to_string(i), Dec21 + i), "memo a" + std::to_string(i));
    const QStringList arguments { QStringLiteral("--folder"),
        QString::fromStdString(a.Folder().string()), QStringLiteral("sync"),
        QStringLiteral("--url"), calendar.toString(), QStringLiteral("--user"), User };
    // The same kill times at every run, so that a failure can be run again; another seed
    // (TALLOWIN_KILL_SEED) tries others. Random seeds found a task doubled on both sides after
    // such kills (69 tasks for 68): a kill after the calendar's step, before its state was saved
    // (ShouldFinishWhatASyncKilledAtAnExactPointDid kills there on purpose).
    const unsigned seed = qEnvironmentVariableIsSet("TALLOWIN_KILL_SEED")
        ? static_cast<unsigned>(qEnvironmentVariableIntValue("TALLOWIN_KILL_SEED"))
        : 1U;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int round = 0; round < 8; ++round) {
        const int delay = std::uniform_int_distribution<int>(0, 700)(random);
        SCOPED_TRACE("killed after " + std::to_string(delay) + " ms");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(sync::PasswordVariable), Password);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TALLOWIN_CLI), arguments);
        ASSERT_TRUE(p.waitForStarted());
        if (!p.waitForFinished(delay)) {
            p.kill();
            p.waitForFinished();
        }
        // Meanwhile B renames one of its tasks and makes another.
        b.Open();
        b.Rename(Only("From B " + std::to_string(round)), "Renamed on B " + std::to_string(round));
        b.Add(Once("Later on B " + std::to_string(round), Dec28));
        ExpectOk(b.Sync(calendar));
    }
    ExpectOk(a.Sync(calendar));
    ExpectOk(b.Sync(calendar));
    ExpectOk(a.Sync(calendar));
    const std::vector<std::string> both = a.Describe();
    EXPECT_EQ(b.Describe(), both);
    EXPECT_EQ(both.size(), 68U);
    EXPECT_FALSE(HasLine(both, "(conflict)"));
    EXPECT_TRUE(HasLine(both, "Renamed on B 7 "));
    EXPECT_TRUE(HasLine(both, "memo a29 "));
    EXPECT_EQ(MembersOf(calendar), 68);
}

// The terminal's sync of `w` with `url`, killed at `point` (see SyncStepHook).
Ran SyncStoppedAt(const Workspace& w, const QUrl& url, const char* point)
{
    const Ran killed
        = RunCli({ QStringLiteral("--folder"), QString::fromStdString(w.Folder().string()),
                     QStringLiteral("sync"), QStringLiteral("--url"), url.toString(),
                     QStringLiteral("--user"), User },
            Password, QString::fromLatin1(point));
    EXPECT_NE(killed.status, 0) << "not stopped at " << point << ": " << killed.out.toStdString();
    return killed;
}

// A sync killed while keeping both versions of a task changed on both sides: one copy of ours,
// never two, and the other side's version as the task.
TEST_F(Sync, ShouldKeepOneCopyOfAConflictWhateverPointTheSyncIsKilledAt)
{
    int round = 0;
    for (const char* point : { "copies", "files", "applied" }) {
        SCOPED_TRACE(point);
        const QUrl url = server.MakeCalendar(QStringLiteral("conflict-%1").arg(++round));
        const Workspace x, y;
        x.Open();
        x.Add(Weekly("Dentist", Dec21), "memo of the first", { Dec21 });
        ExpectOk(x.Sync(url));
        ExpectOk(y.Sync(url));
        x.Open();
        x.Rename(Only("Dentist"), "Dentist on x");
        y.Open();
        y.Rename(Only("Dentist"), "Dentist on y");
        ExpectOk(y.Sync(url));
        (void)SyncStoppedAt(x, url, point);

        ExpectOk(x.Sync(url));
        ExpectOk(y.Sync(url));
        const std::vector<std::string> kept = x.Describe();
        EXPECT_EQ(y.Describe(), kept);
        ASSERT_EQ(kept.size(), 2U);
        EXPECT_TRUE(HasLine(kept, "Dentist on x (conflict) |"));
        EXPECT_TRUE(HasLine(kept, "Dentist on y |"));
        EXPECT_EQ(MembersOf(url), 2);
    }
}

// The memo files and ticks of the open calendar that belong to no task of it: a task given
// such an id later would take them for its own.
std::vector<std::string> OrphanFiles()
{
    std::vector<std::string> orphans;
    for (const auto& entry : std::filesystem::directory_iterator(ProgramFolder / "Data")) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".cks")) {
            for (const CheckMarkRecord& r : ReadCheckMarks(entry.path()))
                if (!FindTask(r.taskId))
                    orphans.push_back(name + " ticks " + std::to_string(r.taskId));
        } else if (const std::string id = name.substr(name.find('-') + 1); !id.empty()
                   && id.find_first_not_of("0123456789") == std::string::npos
                   && !FindTask(std::stoi(id))) {
            orphans.push_back(name);
        }
    }
    return orphans;
}

// A terminal sync killed at the points where its work is half done: the next sync pairs what the
// killed one did, while the other machine went on changing those tasks and this one its own.
TEST_F(Sync, ShouldFinishWhatASyncKilledAtAnExactPointDid)
{
    int round = 0;
    for (const char* point : { "files", "applied", "sent" }) {
        SCOPED_TRACE(point);
        const QUrl url = server.MakeCalendar(QStringLiteral("stopped-%1").arg(++round));
        const Workspace x, y;
        y.Open();
        y.Add(Weekly("Ticked on y", Dec21), "memo of y", { Dec21, Dec28 });
        y.Add(Once("Renamed on y", Dec21), "to be renamed");
        y.Add(Once("Memo gone on y", Dec28), "to be emptied");
        ExpectOk(y.Sync(url));
        x.Open();
        x.Add(Weekly("Made on x", Dec28), "memo of x");
        EXPECT_FALSE(SyncStoppedAt(x, url, point).out.contains(QStringLiteral("To the server")));

        y.Open();
        y.Rename(Only("Renamed on y"), "Renamed again");
        y.SetTicks(Only("Ticked on y"), { Dec28 });
        y.SetMemo(Only("Memo gone on y"), "");
        ExpectOk(y.Sync(url));
        x.Open();
        x.Rename(Only("Made on x"), "Made on x, renamed");
        ExpectOk(x.Sync(url));
        ExpectOk(y.Sync(url));

        const std::vector<std::string> both = x.Describe();
        EXPECT_EQ(y.Describe(), both);
        EXPECT_EQ(both.size(), 4U);
        EXPECT_TRUE(HasLine(both, "Renamed again |"));
        EXPECT_TRUE(HasLine(both, "Made on x, renamed |"));
        EXPECT_TRUE(HasLine(both, "| ticks " + std::to_string(Dec28)));
        EXPECT_FALSE(HasLine(both, "to be emptied"));
        EXPECT_FALSE(HasLine(both, "(conflict)"));
        EXPECT_EQ(MembersOf(url), 4);
        x.Open();
        EXPECT_EQ(OrphanFiles(), std::vector<std::string> {});
    }
}

} // namespace

namespace {

std::pair<QList<sync::CalendarInfo>, QString> Discover(const QUrl& url, const QString& password)
{
    sync::Discovery discovery;
    std::pair<QList<sync::CalendarInfo>, QString> found;
    QEventLoop loop;
    QObject::connect(&discovery, &sync::Discovery::Finished,
        [&](const QList<sync::CalendarInfo>& calendars, const QString& error) {
            found = { calendars, error };
            loop.quit();
        });
    discovery.Start(url, User, password);
    loop.exec();
    return found;
}

TEST_F(Sync, ShouldFindTheUsersCalendarsFromTheServersAddress)
{
    server.MakeCalendar(QStringLiteral("work"));
    for (const QUrl& start : { server.Root(), server.Root().resolved(QUrl("/ann/")) }) {
        const auto [calendars, error] = Discover(start, Password);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        QStringList urls;
        for (const sync::CalendarInfo& c : calendars)
            urls << c.url.toString();
        urls.sort();
        EXPECT_EQ(urls,
            (QStringList {
                calendar.toString(), server.Root().resolved(QUrl("/ann/work/")).toString() }))
            << start.toString().toStdString();
    }
    // A calendar's own address gives just that calendar.
    const auto [one, none] = Discover(calendar, Password);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one.front().url, calendar);
    EXPECT_TRUE(one.front().components.contains(QStringLiteral("VEVENT")));

    const auto [refused, why] = Discover(server.Root(), QStringLiteral("wrong"));
    EXPECT_TRUE(refused.isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("refused the login"))) << why.toStdString();
}

} // namespace

namespace {

// A server without sync-collection: the members' ETags are listed instead, every time.
TEST_F(Sync, ShouldListEtagsWhereTheServerHasNoSyncToken)
{
    FaultProxy proxy(server.Root());
    proxy.SetRule([](const ProxiedRequest& r) -> std::optional<Fault> {
        if (r.method == "REPORT" && r.body.contains("sync-collection"))
            return Fault { 501, {} };
        return std::nullopt;
    });
    const QUrl url = proxy.Via(calendar);
    a.Open();
    a.Add(Weekly("Listed", Dec21), "by its ETag");
    a.Add(Once("Goes away", Dec28));
    ExpectOk(a.Sync(url));
    ExpectOk(b.Sync(url));
    EXPECT_EQ(b.Describe(), a.Describe());
    b.Open();
    b.Rename(Only("Listed"), "Listed, renamed");
    b.Delete(Only("Goes away"));
    ExpectOk(b.Sync(url));
    const sync::SyncSummary s = a.Sync(url);
    ExpectOk(s);
    EXPECT_EQ(s.changed, 1);
    EXPECT_EQ(s.deleted, 1);
    EXPECT_EQ(a.Describe(), b.Describe());
    a.Open();
    EXPECT_TRUE(sync::ReadSyncState(sync::SyncStatePath()).state.syncToken.empty());
}

} // namespace
