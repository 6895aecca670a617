// tallowin-sync: the sync command of tallowin-cli, which runs this program for it.
//   tallowin-sync [--folder DIR] [--calendar NAME] [--url URL --user USER]
// Holds the workspace lock for the whole sync, as the window holds it while open. The password
// comes from TALLOWIN_SYNC_PASSWORD, else from the keyring; it is never printed.
#include "cli/Cli.h"
#include "core/store/Calenderclasses.h"
#include "core/sync/LocalSync.h"
#include "core/sync/SyncState.h"
#include "core/text/Ansi.h"
#include "core/workspace/Workspace.h"
#include "platform/Keyring.h"
#include "platform/WorkspaceLock.h"
#include "sync/PasswordSource.h"
#include "sync/SyncSession.h"

#include <QGuiApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace tallowin;
using namespace tallowin::cli;

namespace {

QString Password(const QString& url, const QString& user)
{
    if (qEnvironmentVariableIsSet(sync::PasswordVariable))
        return qEnvironmentVariable(sync::PasswordVariable);
    const KeyringAnswer answer
        = ReadPasswordNow({ QString::fromStdString(Cp1252ToUtf8(CurrentCalendar)), url, user });
    if (answer.status != KeyringStatus::Ok)
        throw RunError { "no password: " + std::string(sync::PasswordVariable)
            + " is not set, and the keyring gave none: " + KeyringProblem(answer).toStdString() };
    return answer.password;
}

// TALLOWIN_SYNC_STOP_AT="POINT [N]", for tests: the process kills itself at the Nth time (the
// first when N is not given) the sync passes that point (see SyncStepHook), as a user's kill
// or a power cut would stop it there.
void StopAtTheAskedPoint(std::string_view point)
{
    static const std::string asked = qEnvironmentVariable("TALLOWIN_SYNC_STOP_AT").toStdString();
    static int left = [] {
        const std::size_t space = asked.find(' ');
        return space == std::string::npos ? 1 : std::atoi(asked.c_str() + space + 1);
    }();
    if (asked.substr(0, asked.find(' ')) == point && --left == 0)
        std::raise(SIGKILL);
}

int Sync(const Options& options)
{
    const WorkspaceLock lock(ProgramFolder / "Data");
    CheckLock(lock);
    LoadCalendarTasks();
    std::string url = options.url.value_or(""), user = options.user.value_or("");
    if (url.empty()) {
        const sync::SyncStateRead read = sync::ReadSyncState(sync::SyncStatePath());
        if (!read)
            throw RunError { "the sync state cannot be read: " + read.error };
        if (!read.present || read.state.url.empty())
            throw UsageError { "this calendar has no sync set up yet: give --url and --user" };
        url = read.state.url;
        user = read.state.user;
    }
    const QUrl collection(QString::fromStdString(url));
    if (const std::optional<QString> why = sync::RefusedUrl(collection))
        throw UsageError { why->toStdString() };
    const QString password = Password(collection.toString(), QString::fromStdString(user));

    if (qEnvironmentVariableIsSet("TALLOWIN_SYNC_STOP_AT"))
        sync::SetSyncStepHook(&StopAtTheAskedPoint);
    sync::SyncSession session;
    sync::SyncSummary summary;
    QObject::connect(&session, &sync::SyncSession::Finished, [&](const sync::SyncSummary& s) {
        summary = s;
        QCoreApplication::quit();
    });
    session.Start(collection, QString::fromStdString(user), password);
    QCoreApplication::exec();
    Output out;
    const QStringList lines = summary.Lines();
    for (qsizetype i = summary.ok ? 0 : 1; i < lines.size(); ++i)
        out << lines[i].toStdString() << '\n';
    out.Finish();
    if (!summary.ok)
        throw RunError { "the sync failed: " + summary.error.toStdString()
            + "; what was done is kept and the next sync carries on" };
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    tallowin::cli::StartQtHelper();
    try {
        Options options;
        const std::pair<const char*, std::optional<std::string>*> valued[] = {
            { "--folder", &options.folder },
            { "--calendar", &options.calendar },
            { "--url", &options.url },
            { "--user", &options.user },
        };
        for (int i = 1; i < argc; i += 2) {
            const auto named = std::find_if(std::begin(valued), std::end(valued),
                [&](const auto& v) { return std::strcmp(v.first, argv[i]) == 0; });
            if (named == std::end(valued) || i + 1 >= argc)
                throw UsageError { "usage: tallowin-sync [--folder DIR] [--calendar NAME] "
                                   "[--url URL --user USER]" };
            *named->second = argv[i + 1];
        }
        int appArgc = 1;
        const QGuiApplication app(appArgc, argv); // fonts for the memos; no window is shown
        SelectCalendar(options);
        return Sync(options);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "tallowin-cli: %s\n", e.message.c_str());
    } catch (const RunError& e) {
        std::fprintf(stderr, "tallowin-cli: %s\n", e.message.c_str());
    }
    return 2;
}
