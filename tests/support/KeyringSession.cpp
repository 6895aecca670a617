#include "support/KeyringSession.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/prctl.h>

namespace tallowin::testing {

namespace {

    // A session bus that activates nothing: only the keyring started here answers for secrets.
    QByteArray BusConfig(const QString& folder)
    {
        return QStringLiteral(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
            "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
            "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
            "</busconfig>\n")
            .arg(folder)
            .toUtf8();
    }

    // The bus ends with the test process, however it ends; the keyring ends with the bus.
    void EndWithParent()
    {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    }

} // namespace

KeyringSession::KeyringSession(bool withKeyring)
    : withKeyring_(withKeyring)
{
}

QString KeyringSession::KeyringFolder() const
{
    return folder_.filePath(QStringLiteral("data"));
}

void KeyringSession::SetUp()
{
    Start();
    if (::testing::Test::HasFatalFailure()) {
        std::fputs("The test keyring could not be started.\n", stderr);
        std::fflush(nullptr);
        std::_Exit(1); // the bus and the keyring end with this process
    }
}

void KeyringSession::Start()
{
    ASSERT_TRUE(folder_.isValid());
    const QDir root(folder_.path());
    for (const char* name : { "bus", "run", "data" })
        ASSERT_TRUE(root.mkdir(QString::fromLatin1(name)));
    QFile::setPermissions(root.filePath(QStringLiteral("run")),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile config(root.filePath(QStringLiteral("bus.conf")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(BusConfig(root.filePath(QStringLiteral("bus"))));
    config.close();

    bus_.setChildProcessModifier(EndWithParent);
    bus_.setProcessChannelMode(QProcess::SeparateChannels);
    bus_.setStandardErrorFile(QProcess::nullDevice());
    bus_.start(QStringLiteral("dbus-daemon"),
        { QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
            QStringLiteral("--print-address=1") });
    ASSERT_TRUE(bus_.waitForStarted(10000)) << "dbus-daemon: " << bus_.errorString().toStdString();
    while (!bus_.canReadLine())
        ASSERT_TRUE(bus_.waitForReadyRead(10000)) << "dbus-daemon printed no address";
    const QByteArray address = bus_.readLine().trimmed();
    // Only this session's bus, and no X11 autolaunch of another.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    qunsetenv("DISPLAY");
    if (!withKeyring_)
        return;

    QProcess& keyring = keyring_;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(address));
    env.insert(QStringLiteral("HOME"), folder_.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), KeyringFolder());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("run")));
    keyring.setProcessEnvironment(env);
    keyring.setChildProcessModifier(EndWithParent);
    keyring.setStandardOutputFile(QProcess::nullDevice());
    keyring.setStandardErrorFile(QProcess::nullDevice());
    // --unlock reads the keyring's own password from standard input and makes the default
    // collection with it. In the foreground it stays this process's child, ended with it: a
    // daemon whose bus went before it took its name would otherwise run on.
    keyring.start(QStringLiteral("gnome-keyring-daemon"),
        { QStringLiteral("--unlock"), QStringLiteral("--components=secrets"),
            QStringLiteral("--foreground") });
    ASSERT_TRUE(keyring.waitForStarted(10000))
        << "gnome-keyring-daemon: " << keyring.errorString().toStdString();
    keyring.write("test keyring");
    // Written out before the channel closes: nothing runs the event loop that would write it.
    ASSERT_TRUE(keyring.waitForBytesWritten(10000)) << "the keyring took no password";
    keyring.closeWriteChannel();
    // Ready once it has taken its name on the bus.
    QDBusConnectionInterface* names = QDBusConnection::sessionBus().interface();
    ASSERT_TRUE(names) << "no session bus at " << address.toStdString();
    QDeadlineTimer deadline(20000);
    while (!names->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value()) {
        ASSERT_FALSE(deadline.hasExpired() || keyring.state() == QProcess::NotRunning)
            << "the keyring never came on the bus";
        QThread::msleep(10);
    }
}

void KeyringSession::TearDown()
{
    keyring_.terminate();
    keyring_.waitForFinished(5000);
    bus_.terminate();
    bus_.waitForFinished(5000);
}

QStringList FilesHolding(const QString& folder, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QStringList found;
    QDirIterator it(
        folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        if (bytes.contains(utf8) || bytes.contains(utf16))
            found << file.fileName();
    }
    return found;
}

} // namespace tallowin::testing
