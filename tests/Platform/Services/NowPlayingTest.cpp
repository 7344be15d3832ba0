/*
 * Drives the player that NowPlaying puts on the desktop from the far side of a message bus. Each
 * test starts its own bus daemon, points DBUS_SESSION_BUS_ADDRESS at it before touching
 * NowPlaying, and then opens a separate connection that plays the desktop's part. Method calls and
 * property reads travel over that connection, and the commands they cause come back through
 * SystemEvents::kRemoteControl into a list the test compares. Both ends live in one process, so
 * calls are sent asynchronously and waited for; a blocking call could hold up the thread that has
 * to answer it.
 */
#include "Platform/Services/NowPlaying.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QProcess>

namespace pelio::test {
namespace {

using Command = SystemEvents::RemoteControlEvent;

// A message bus of this test's own, as a desktop session has.
class PrivateBus {
public:
    PrivateBus() {
        // --print-address=1 sends the address to standard output, the channel readLine() takes it
        // from. --nofork keeps the daemon a direct child, so that kill() in the destructor reaches
        // it.
        m_daemon.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        // If the daemon is not installed or prints nothing in time, the address stays empty, and
        // the tests take that as their cue to skip.
        if (m_daemon.waitForStarted(5000) && m_daemon.waitForReadyRead(5000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus() {
        m_daemon.kill();
        // Waits for the killed process to end, because QProcess complains when it is destroyed
        // while its process still runs.
        m_daemon.waitForFinished(5000);
    }
    const QString& address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

const QString kPlayerName = "org.mpris.MediaPlayer2.pelio";

// What the desktop last heard of the player's changes.
class ChangeWatcher : public QObject {
    Q_OBJECT

public:
    // Holds the properties of the latest signal alone: each signal replaces the map and nothing is
    // merged.
    QVariantMap last;

public slots:
    void changed(const QString&, const QVariantMap& properties, const QStringList&) { last = properties; }
};

// Returns whatever came back, error replies included, so a caller that cares about failure has to
// look at the message itself.
QDBusMessage callPlayer(QDBusConnection& desktop, const QString& interface, const QString& method,
                        const QVariantList& arguments = {}, const QString& name = kPlayerName) {
    QDBusMessage call = QDBusMessage::createMethodCall(name, "/org/mpris/MediaPlayer2", interface, method);
    call.setArguments(arguments);
    QDBusPendingCall pending = desktop.asyncCall(call);
    EXPECT_TRUE(waitWithoutTime([&] { return pending.isFinished(); }));
    return pending.reply();
}

QVariant playerProperty(QDBusConnection& desktop, const QString& name) {
    const QDBusMessage reply =
        callPlayer(desktop, "org.freedesktop.DBus.Properties", "Get", {"org.mpris.MediaPlayer2.Player", name});
    // Get wraps its result in a D-Bus variant, which is unpacked here. A reply without such an
    // argument gives an invalid QVariant.
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

TEST(NowPlaying, TheDesktopPlayerShowsTheBookAndDrivesItOnlyWhileListening) {
    const PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "no message bus daemon here";
    // Has to precede the first use of NowPlaying, since a session bus connection takes its address
    // from the environment when it is opened.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());

    QList<Command> commands;
    QObject owner;
    SystemEvents::kRemoteControl.observe(&owner, [&commands](Command command) { commands << command; });
    NowPlaying::setInfo(NowPlaying::Info{.title = "第二章 夜渡", .artist = "渡口 - 佚名"});

    QDBusConnection desktop = QDBusConnection::connectToBus(bus.address(), "desktop");
    ASSERT_TRUE(desktop.isConnected());
    ChangeWatcher watcher;
    // The empty service name accepts the signal from any sender on the bus.
    ASSERT_TRUE(desktop.connect(QString(), "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties",
                                "PropertiesChanged", &watcher, SLOT(changed(QString, QVariantMap, QStringList))));
    // A nested D-Bus map arrives still marshalled as a QDBusArgument, so it needs qdbus_cast
    // before its keys can be read.
    const QDBusArgument metadata = playerProperty(desktop, "Metadata").value<QDBusArgument>();
    const QVariantMap shown = qdbus_cast<QVariantMap>(metadata);
    EXPECT_EQ(shown.value("xesam:title").toString(), "第二章 夜渡");
    EXPECT_EQ(shown.value("xesam:artist").toStringList(), QStringList{"渡口 - 佚名"});

    callPlayer(desktop, "org.mpris.MediaPlayer2.Player", "Next");
    EXPECT_TRUE(commands.isEmpty()) << "nothing is being read aloud yet";

    NowPlaying::beginReceivingRemoteControlEvents();
    NowPlaying::setPlaying(true);
    EXPECT_EQ(playerProperty(desktop, "PlaybackStatus").toString(), "Playing");
    for (const char* method : {"Next", "Previous", "PlayPause", "Pause", "Play", "Stop"})
        callPlayer(desktop, "org.mpris.MediaPlayer2.Player", method);
    EXPECT_EQ(commands, QList<Command>({Command::NextTrack, Command::PreviousTrack, Command::TogglePlayPause,
                                        Command::Pause, Command::Play, Command::Stop}));

    NowPlaying::endReceivingRemoteControlEvents();
    callPlayer(desktop, "org.mpris.MediaPlayer2.Player", "Next");
    // Still the six commands of the loop above: the Next just sent added none.
    EXPECT_EQ(commands.size(), 6);
    EXPECT_EQ(playerProperty(desktop, "PlaybackStatus").toString(), "Stopped");
    // A desktop panel keeps the buttons it was last told of.
    ASSERT_TRUE(waitWithoutTime([&] { return watcher.last.value("PlaybackStatus") == "Stopped"; }));
    // The contains() check matters, because a missing key would also read as false.
    for (const char* button : {"CanPlay", "CanPause", "CanGoNext", "CanGoPrevious"})
        EXPECT_TRUE(watcher.last.contains(button) && !watcher.last.value(button).toBool()) << button;
}

TEST(NowPlaying, ASecondPlayerOnTheDesktopIsStillDriven) {
    const PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "no message bus daemon here";
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    QDBusConnection first = QDBusConnection::connectToBus(bus.address(), "first");
    // Takes the plain name before NowPlaying starts receiving, so the player under test has to
    // appear under another one.
    ASSERT_TRUE(first.registerService(kPlayerName));

    QList<Command> commands;
    QObject owner;
    SystemEvents::kRemoteControl.observe(&owner, [&commands](Command command) { commands << command; });
    NowPlaying::beginReceivingRemoteControlEvents();

    QDBusConnection desktop = QDBusConnection::connectToBus(bus.address(), "desktop");
    // The trailing dot leaves out the plain name held by the first connection and keeps names that
    // extend it with a further part.
    const QStringList names = desktop.interface()->registeredServiceNames().value().filter(kPlayerName + ".");
    ASSERT_EQ(names.size(), 1);
    callPlayer(desktop, "org.mpris.MediaPlayer2.Player", "PlayPause", {}, names.first());
    EXPECT_EQ(commands, QList<Command>{Command::TogglePlayPause});
}

} // namespace
} // namespace pelio::test

#include "NowPlayingTest.moc"
