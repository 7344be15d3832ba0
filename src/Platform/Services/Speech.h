#pragma once

#include "Platform/System/Notification.h"

#include <QObject>
#include <QString>

#include <memory>

// Speech synthesis for reading aloud. Every call and every call-back belongs to the main thread.
namespace pelio::Speech {

// Each utterance has a number of its own, so that a call-back of an earlier one can be told apart and dropped.
using Utterance = quint64;

// A finish code of 0 means spoken to the end.
enum FinishCode : int { kFinished = 0, kStopped = 1, kNoVoice = 2, kNoSound = 3, kFailed = 4 };

// What the synthesizer speaks with. The speed runs from 0 to 100, 50 being a calm reading pace.
struct Voice {
    QString name;
    int speed = 50;
    int volume = 50;
    int pitch = 50;
};

class Synthesizer : public QObject {
    Q_OBJECT

public:
    // A new start interrupts whatever is being spoken, which then reports nothing more.
    virtual Utterance startSpeaking(const QString& text, const Voice& voice) = 0;
    virtual void pauseSpeaking() = 0;
    virtual void resumeSpeaking() = 0;
    virtual void stopSpeaking() = 0;
    virtual bool isSpeaking() const = 0;
    // The voices that can be spoken with: a JSON array of objects with the text fields "accent", "accent_name",
    // "age", "desc", "language", "name", "nickname" and "sex".
    virtual QString voiceList() const = 0;

signals:
    void progress(Utterance utterance, int percent);
    // Exactly once per utterance that was not replaced or stopped.
    void finished(Utterance utterance, int code);
};

// The synthesizer of this process: the real voice unless another was installed.
Synthesizer& shared();
void install(std::unique_ptr<Synthesizer> synthesizer);

// The voices shipped with the app, and which voice of the speech engine each stands for.
QString shippedVoiceList();
QString engineVoiceFor(const QString& name, const QString& text);

// Says nothing and lets the clock run: every character takes a fixed time at speed 50. It remembers what it was
// asked to speak, and can be told to fail.
class SilentSynthesizer : public Synthesizer {
    Q_OBJECT

public:
    struct Spoken {
        QString text;
        Voice voice;
    };

    static SilentSynthesizer* installed(); // null while another one is in use

    Utterance startSpeaking(const QString& text, const Voice& voice) override;
    void pauseSpeaking() override;
    void resumeSpeaking() override;
    void stopSpeaking() override;
    bool isSpeaking() const override { return m_current != 0; }
    QString voiceList() const override { return m_voiceList; }

    void setVoiceList(const QString& json) { m_voiceList = json; }
    // The next utterance that holds these words ends half-way with this code.
    void failText(const QString& words, int code = kFailed);

    const QList<Spoken>& spoken() const { return m_spoken; }
    QStringList spokenTexts() const;
    void clearSpoken() { m_spoken.clear(); }
    bool isPaused() const { return m_paused; }
    // What is being spoken now, or empty.
    QString currentText() const { return m_current ? m_text : QString(); }
    // The time one utterance of this text takes at this speed.
    static qint64 millisecondsFor(const QString& text, int speed);

private:
    void tick();

    QString m_voiceList = shippedVoiceList();
    QList<Spoken> m_spoken;
    QString m_failWords;
    int m_failCode = 0;
    Utterance m_last = 0;
    Utterance m_current = 0;
    QString m_text;
    qint64 m_length = 0;
    qint64 m_elapsed = 0;
    int m_reported = -1;
    bool m_fails = false;
    bool m_paused = false;
};

// Renders with the speech engine and plays through the desktop's sound server.
std::unique_ptr<Synthesizer> makeEngineSynthesizer();
// The engine's 16-bit mono samples for a text, and their rate; empty when the engine or the voice is missing.
struct Rendered {
    QByteArray samples;
    int sampleRate = 0;
};
Rendered renderWithEngine(const QString& text, const Voice& voice);

// The companion app that brings more voices. There is none on this desktop unless someone says otherwise.
struct Companion {
    bool installed = false;
    bool opens = false;
};
Companion companion();
void setCompanion(const Companion& companion);
// True when it opened.
bool openCompanion();
// The page where the voices can be downloaded, from the app's configuration.
QString companionDownloadAddress();
void setCompanionDownloadAddress(const QString& address);

// The voices have changed, for instance because the user came back from installing more.
inline constexpr Notification<> kVoicesRefreshed{"Speech.VoicesRefreshed"};

} // namespace pelio::Speech
