/*
 * Keeps one shared record of the title, artist, artwork and playing state, and mirrors it to the
 * desktop over the session bus. Setters change the record first and then ask the bus object to
 * announce it; the exported properties hold no copies and read the record when asked. Commands
 * travel the other way: bus calls and media keys both end in deliver, which posts them only while
 * receiving is on. The bus object is made at the first announcement and stays until the process
 * ends.
 */
#include "Platform/Services/NowPlaying.h"

#include "Platform/System/AppPaths.h"
#include "Platform/System/Files.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QKeyEvent>
#include <QUrl>

namespace pelio::NowPlaying {
namespace {

using Command = SystemEvents::RemoteControlEvent;

// A second running copy extends this name: process 4242 would take
// org.mpris.MediaPlayer2.pelio.instance4242.
const QString kService = "org.mpris.MediaPlayer2.pelio";
const QString kObjectPath = "/org/mpris/MediaPlayer2";
const QString kPlayerInterface = "org.mpris.MediaPlayer2.Player";

struct State {
    std::optional<Info> info;
    bool receiving = false;
    bool playing = false;
    // Path of the PNG on disk; empty when there is no picture or its write failed.
    QString artworkFile;
    // Cache key of the picture last written or tried, 0 for none.
    qint64 artworkKey = 0;
};

State& state() {
    static State value;
    return value;
}

std::optional<Command> commandForKey(int key) {
    switch (key) {
    case Qt::Key_MediaPlay:
        return Command::Play;
    case Qt::Key_MediaPause:
        return Command::Pause;
    case Qt::Key_MediaStop:
        return Command::Stop;
    case Qt::Key_MediaTogglePlayPause:
        return Command::TogglePlayPause;
    case Qt::Key_MediaNext:
        return Command::NextTrack;
    case Qt::Key_MediaPrevious:
        return Command::PreviousTrack;
    default:
        // No command means the event filter lets the key go on to the focused widget.
        return std::nullopt;
    }
}

// Media keys pressed while the app has the keyboard.
class MediaKeys : public QObject {
public:
    // Installed on the application object, so it sees a press before the object that the press is
    // meant for. Returning true stops the press there; otherwise it could pass through further
    // objects and give the same command again.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            if (const auto command = commandForKey(static_cast<QKeyEvent*>(event)->key())) {
                deliver(*command);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// The two interfaces of the desktop's media player protocol on one object.
class PlayerRoot : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(bool CanQuit READ no)
    Q_PROPERTY(bool CanRaise READ no)
    Q_PROPERTY(bool HasTrackList READ no)
    Q_PROPERTY(QStringList SupportedUriSchemes READ none)
    Q_PROPERTY(QStringList SupportedMimeTypes READ none)

public:
    explicit PlayerRoot(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    QString identity() const { return "Pelio"; }
    bool no() const { return false; }
    QStringList none() const { return {}; }

public slots:
    // CanRaise and CanQuit answer false, so these two are there only to complete the interface.
    void Raise() {}
    void Quit() {}
};

class Player : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(bool CanGoNext READ receiving)
    Q_PROPERTY(bool CanGoPrevious READ receiving)
    Q_PROPERTY(bool CanPlay READ receiving)
    Q_PROPERTY(bool CanPause READ receiving)
    Q_PROPERTY(bool CanSeek READ no)
    Q_PROPERTY(bool CanControl READ yes)

public:
    explicit Player(QObject* parent) : QDBusAbstractAdaptor(parent) {}

    QString playbackStatus() const {
        // Receiving is tested first: with receiving off and playing on, the answer is still
        // Stopped.
        if (!state().receiving)
            return "Stopped";
        return state().playing ? "Playing" : "Paused";
    }

    QVariantMap metadata() const {
        QVariantMap map;
        if (!state().info)
            return map;
        // The protocol wants an object path here, not a plain string. One fixed path serves
        // whatever chapter is shown.
        map["mpris:trackid"] = QVariant::fromValue(QDBusObjectPath("/org/pelio/book"));
        map["xesam:title"] = state().info->title;
        // Sent as a list of one, because the protocol allows several artists.
        if (state().info->artist)
            map["xesam:artist"] = QStringList{*state().info->artist};
        if (!state().artworkFile.isEmpty())
            map["mpris:artUrl"] = QUrl::fromLocalFile(state().artworkFile).toString();
        return map;
    }

    bool receiving() const { return state().receiving; }
    bool no() const { return false; }
    bool yes() const { return true; }

    // Qt does not emit PropertiesChanged for adaptor properties by itself, so without this signal
    // a panel could go on showing old values. The message carries the interface name, the new
    // values and an empty list of properties to be read again. A new property that follows the
    // record has to be added here as well as to the class.
    void announce() {
        QDBusMessage changed =
            QDBusMessage::createSignal(kObjectPath, "org.freedesktop.DBus.Properties", "PropertiesChanged");
        changed << kPlayerInterface << QVariantMap{{"PlaybackStatus", playbackStatus()},
                                                   {"Metadata", metadata()},
                                                   {"CanGoNext", receiving()},
                                                   {"CanGoPrevious", receiving()},
                                                   {"CanPlay", receiving()},
                                                   {"CanPause", receiving()}}
                << QStringList();
        QDBusConnection::sessionBus().send(changed);
    }

public slots:
    void Play() { deliver(Command::Play); }
    void Pause() { deliver(Command::Pause); }
    void PlayPause() { deliver(Command::TogglePlayPause); }
    void Stop() { deliver(Command::Stop); }
    void Next() { deliver(Command::NextTrack); }
    void Previous() { deliver(Command::PreviousTrack); }
    // CanSeek is false and no URI scheme is offered, so these three do nothing.
    void Seek(qlonglong) {}
    void SetPosition(const QDBusObjectPath&, qlonglong) {}
    void OpenUri(const QString&) {}
};

// Made on the first use; the bus is only joined when there is one.
class Bus {
public:
    static Bus& instance() {
        static Bus bus;
        return bus;
    }

    void announce() {
        if (m_player)
            m_player->announce();
    }

private:
    // Runs once, so the application object must exist at the first use or the media key filter is
    // never installed. The filter goes in before the bus checks, which lets media keys work on a
    // desktop without a session bus.
    Bus() {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->installEventFilter(&m_keys);
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            return;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        // Both adaptors are children of this object and are exported with it. The object is
        // registered before a name is claimed, so a desktop that notices the name finds a player
        // behind it.
        m_object = new QObject(processOwner());
        new PlayerRoot(m_object);
        m_player = new Player(m_object);
        // A second Pelio on the same desktop finds the name taken, and takes one of its own as the protocol allows.
        if (!bus.registerObject(kObjectPath, m_object) ||
            !(bus.registerService(kService) ||
              bus.registerService(kService + ".instance" + QString::number(QCoreApplication::applicationPid()))))
            m_player = nullptr;
    }

    MediaKeys m_keys;
    QObject* m_object = nullptr;
    // After construction this is set only if the object and one of the two names were registered;
    // null turns announcements into no-ops.
    Player* m_player = nullptr;
};

// The desktop reads the artwork from a file, which is written again only when the picture changes.
void writeArtwork() {
    State& now = state();
    if (!now.info || now.info->artwork.isNull()) {
        now.artworkFile.clear();
        now.artworkKey = 0;
        return;
    }
    // Copies of one unchanged image share a cache key, so a new chapter title with the same cover
    // writes nothing. An empty path means that the last write failed, and then the same picture is
    // tried again.
    if (now.info->artwork.cacheKey() == now.artworkKey && !now.artworkFile.isEmpty())
        return;
    now.artworkKey = now.info->artwork.cacheKey();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    now.info->artwork.save(&buffer, "PNG");
    const QString path = AppPaths::caches() + "/now_playing.png";
    now.artworkFile = writeFileAtomically(path, png) ? path : QString();
}

} // namespace

void setInfo(const std::optional<Info>& info) {
    state().info = info;
    // The file comes before the announcement, because the metadata sent there takes its path from
    // the record.
    writeArtwork();
    Bus::instance().announce();
}

std::optional<Info> info() {
    return state().info;
}

void beginReceivingRemoteControlEvents() {
    state().receiving = true;
    Bus::instance().announce();
}

void endReceivingRemoteControlEvents() {
    state().receiving = false;
    // Cleared so that a later begin does not start out as Playing on the strength of the earlier
    // session.
    state().playing = false;
    Bus::instance().announce();
}

bool isReceivingRemoteControlEvents() {
    return state().receiving;
}

void deliver(Command command) {
    if (state().receiving)
        SystemEvents::kRemoteControl.post(command);
}

void setPlaying(bool playing) {
    // Repeated calls with the same value send no signal to the bus.
    if (state().playing == playing)
        return;
    state().playing = playing;
    Bus::instance().announce();
}

} // namespace pelio::NowPlaying

#include "NowPlaying.moc"
