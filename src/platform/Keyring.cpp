/*
 * Runs QtKeychain jobs to read, write and delete a password, and turns their results into
 * KeyringAnswer values. The three asynchronous calls each make a job and hand it to Run, which
 * sets the key, connects the answer and starts it. The three "Now" forms pass the matching
 * asynchronous call to Wait, which spins a local event loop until the answer or the deadline
 * comes. KeyringProblem then words an answer for the user.
 */
#include "platform/Keyring.h"

#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <qt6keychain/keychain.h>

namespace tallowin {

namespace {

    const QString Service = QStringLiteral("Tallowin");

    // Each part percent-encoded, spaces included, so that no two accounts share a key.
    QString KeyOf(const KeyringAccount& account)
    {
        const auto part = [](const QString& text) {
            return QString::fromLatin1(QUrl::toPercentEncoding(text));
        };
        // One arg call fills all three places in a single pass. Chained calls would scan text
        // already put in, where an encoded slash, "%2F", reads as place marker %2.
        return QStringLiteral("sync %1 %2 %3")
            .arg(part(account.calendar), part(account.url), part(account.user));
    }

    KeyringAnswer AnswerOf(const QKeychain::Job& job)
    {
        switch (job.error()) {
        case QKeychain::NoError:
            return { KeyringStatus::Ok, {}, {} };
        case QKeychain::EntryNotFound:
            return { KeyringStatus::NotFound, {}, {} };
        case QKeychain::NoBackendAvailable:
        case QKeychain::NotImplemented:
            return { KeyringStatus::NoKeyring, {}, job.errorString() };
        default:
            break;
        }
        // libsecret names a missing session bus or Secret Service only in its text.
        const QString reason = job.errorString();
        // These texts mean that nothing was there to answer, which callers must be able to tell
        // from a refusal; the reason is passed on either way.
        const bool absent = reason.contains(QLatin1String("org.freedesktop.secrets"))
            || reason.contains(QLatin1String("D-Bus"), Qt::CaseInsensitive)
            || reason.contains(QLatin1String("DBUS_SESSION_BUS_ADDRESS"));
        return { absent ? KeyringStatus::NoKeyring : KeyringStatus::Failed, {}, reason };
    }

    // QtKeychain jobs delete themselves after finishing by default, so nothing here frees them,
    // and answerOf has to copy what it needs out of the job before it returns.
    void Run(QKeychain::Job* job, const KeyringAccount& account, QObject* context,
        std::function<KeyringAnswer(QKeychain::Job*)> answerOf, KeyringDone done)
    {
        job->setKey(KeyOf(account));
        job->setInsecureFallback(false); // never a plain file
        // Connected before the start so that no answer is missed. With context as receiver, its
        // destruction cuts the connection and `done` is not called.
        QObject::connect(job, &QKeychain::Job::finished, context,
            [answerOf = std::move(answerOf), done = std::move(done)](
                QKeychain::Job* finished) { done(answerOf(finished)); });
        job->start();
    }

    KeyringAnswer Plain(QKeychain::Job* job)
    {
        return AnswerOf(*job);
    }

    // The answer starts out as the timeout's and is overwritten if the keyring replies. The loop
    // doubles as the job's context, so a reply after Wait has returned is dropped instead of
    // writing to locals that no longer exist.
    KeyringAnswer Wait(const std::function<void(QObject*, KeyringDone)>& start, int timeoutMs)
    {
        QEventLoop loop;
        KeyringAnswer answer { KeyringStatus::NoKeyring, {},
            QStringLiteral("The keyring did not answer within %1 seconds.").arg(timeoutMs / 1000) };
        bool answered = false;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        deadline.start(timeoutMs);
        start(&loop, [&](const KeyringAnswer& given) {
            answer = given;
            answered = true;
            loop.quit();
        });
        // quit() has no effect on a loop that is not yet running, so if `start` had already
        // answered, exec() would sit until the deadline.
        if (!answered)
            loop.exec();
        return answer;
    }

} // namespace

void ReadPassword(const KeyringAccount& account, QObject* context, KeyringDone done)
{
    Run(
        new QKeychain::ReadPasswordJob(Service), account, context,
        [](QKeychain::Job* job) {
            KeyringAnswer answer = AnswerOf(*job);
            // The cast holds because this function is paired with the ReadPasswordJob created just
            // above.
            if (answer.status == KeyringStatus::Ok)
                answer.password = static_cast<QKeychain::ReadPasswordJob*>(job)->textData();
            return answer;
        },
        std::move(done));
}

void WritePassword(
    const KeyringAccount& account, const QString& password, QObject* context, KeyringDone done)
{
    auto* job = new QKeychain::WritePasswordJob(Service);
    job->setTextData(password);
    Run(job, account, context, Plain, std::move(done));
}

void DeletePassword(const KeyringAccount& account, QObject* context, KeyringDone done)
{
    Run(new QKeychain::DeletePasswordJob(Service), account, context, Plain, std::move(done));
}

KeyringAnswer ReadPasswordNow(const KeyringAccount& account, int timeoutMs)
{
    return Wait([&](QObject* context,
                    KeyringDone done) { ReadPassword(account, context, std::move(done)); },
        timeoutMs);
}

KeyringAnswer WritePasswordNow(
    const KeyringAccount& account, const QString& password, int timeoutMs)
{
    return Wait(
        [&](QObject* context, KeyringDone done) {
            WritePassword(account, password, context, std::move(done));
        },
        timeoutMs);
}

KeyringAnswer DeletePasswordNow(const KeyringAccount& account, int timeoutMs)
{
    return Wait([&](QObject* context,
                    KeyringDone done) { DeletePassword(account, context, std::move(done)); },
        timeoutMs);
}

// Ok gives an empty string, so the result can be passed on without checking the status first.
QString KeyringProblem(const KeyringAnswer& answer)
{
    switch (answer.status) {
    case KeyringStatus::Ok:
        return {};
    case KeyringStatus::NotFound:
        return QStringLiteral("The keyring holds no password for this account.");
    case KeyringStatus::NoKeyring:
        return QStringLiteral("No keyring is running in this session, so the password cannot be "
                              "kept; it is asked for each time (or taken from "
                              "TALLOWIN_SYNC_PASSWORD).");
    case KeyringStatus::Failed:
        break;
    }
    return answer.reason.isEmpty()
        ? QStringLiteral("The keyring refused the password.")
        : QStringLiteral("The keyring refused the password: %1").arg(answer.reason);
}

} // namespace tallowin
