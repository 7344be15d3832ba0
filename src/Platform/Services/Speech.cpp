/*
 * Keeps the process-wide synthesizer, the shipped voices, a synthesizer that only lets time pass,
 * and the companion state. Callers reach the synthesizer through shared(), which builds the
 * engine-backed one on first use unless install() has put another in place. The shipped table
 * serves twice: its names are offered as a JSON list, and a chosen name is later mapped to an
 * engine voice that suits the text. The silent synthesizer advances by scheduled ticks, and each
 * scheduled tick carries its utterance number, so it does nothing once that utterance has been
 * stopped or replaced.
 */
#include "Platform/Services/Speech.h"

#include "Platform/System/Clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace pelio::Speech {
namespace {

// Also the shortest length of an utterance, so tick() can divide by the length even for an empty
// text.
constexpr Duration kSilentTick = 100ms;
constexpr double kSilentMillisecondsPerCharacter = 200;

// The name is the key that a Voice carries and the list publishes. The two engine voices stay
// internal and are read by engineVoiceFor().
struct ShippedVoice {
    const char* name;
    const char* nickname;
    const char* sex;
    const char* chinese; // the engine's voice for Chinese text
    const char* english; // and for text without any Chinese
};

// Two Chinese voices: a woman's and a young man's.
constexpr ShippedVoice kShippedVoices[] = {
    {"xiaoyan", "晓燕", "female", "cmn+f3", "en-us+f3"},
    {"xiaochun", "晓春", "male", "cmn+m3", "en-us+m3"},
};

std::unique_ptr<Synthesizer>& installedSynthesizer() {
    static std::unique_ptr<Synthesizer> synthesizer;
    return synthesizer;
}

Companion& companionState() {
    static Companion state;
    return state;
}

QString& downloadAddress() {
    static QString address;
    return address;
}

bool hasChinese(const QString& text) {
    for (const QChar character : text) {
        if (character.script() == QChar::Script_Han)
            return true;
    }
    return false;
}

// Text that is not a JSON array parses to an empty one, so no voice is found. An empty name never
// matches, even if an entry lacks its name.
bool listHasVoice(const QString& json, const QString& name) {
    const QJsonArray voices = QJsonDocument::fromJson(json.toUtf8()).array();
    return !name.isEmpty() && std::any_of(voices.begin(), voices.end(), [&name](const QJsonValue& voice) {
        return voice.toObject().value("name").toString() == name;
    });
}

} // namespace

// The reference holds only until the next install(), which destroys the synthesizer it refers to.
Synthesizer& shared() {
    auto& synthesizer = installedSynthesizer();
    if (!synthesizer)
        synthesizer = makeEngineSynthesizer();
    return *synthesizer;
}

// Installing null makes the next shared() build the engine synthesizer again.
void install(std::unique_ptr<Synthesizer> synthesizer) {
    installedSynthesizer() = std::move(synthesizer);
}

QString shippedVoiceList() {
    QJsonArray voices;
    for (const ShippedVoice& voice : kShippedVoices) {
        voices.append(QJsonObject{{"accent", "mandarin"},
                                  {"accent_name", "普通话"},
                                  {"age", "adult"},
                                  {"desc", ""},
                                  {"language", "zh_cn"},
                                  {"name", voice.name},
                                  {"nickname", voice.nickname},
                                  {"sex", voice.sex}});
    }
    return QString::fromUtf8(QJsonDocument(voices).toJson(QJsonDocument::Compact));
}

// One Chinese character decides for the whole text: "第3章 Intro" gets the Chinese voice, "Chapter
// 3" the English one, and a blank text the Chinese one. An unknown name gives an empty string,
// which renderWithEngine() treats as a missing voice.
QString engineVoiceFor(const QString& name, const QString& text) {
    for (const ShippedVoice& voice : kShippedVoices) {
        if (name == voice.name)
            return hasChinese(text) || text.trimmed().isEmpty() ? voice.chinese : voice.english;
    }
    return {};
}

// --- The silent synthesizer ---

SilentSynthesizer* SilentSynthesizer::installed() {
    // Looks without creating anything, so it is also null before the first shared().
    return dynamic_cast<SilentSynthesizer*>(installedSynthesizer().get());
}

qint64 SilentSynthesizer::millisecondsFor(const QString& text, int speed) {
    // Speed 100 reads twice as fast as 50, speed 0 half as fast.
    const double factor = std::pow(2.0, (50.0 - speed) / 50.0);
    // Ten characters take 2000 ms at speed 50, 1000 ms at 100 and 4000 ms at 0.
    return std::max<qint64>(kSilentTick.count(), std::llround(text.size() * kSilentMillisecondsPerCharacter * factor));
}

Utterance SilentSynthesizer::startSpeaking(const QString& text, const Voice& voice) {
    m_spoken.append({text, voice});
    // Numbers start at 1 and are not reused; 0 stands for nothing being spoken.
    m_current = ++m_last;
    m_text = text;
    m_length = millisecondsFor(text, voice.speed);
    m_elapsed = 0;
    m_reported = -1;
    m_paused = false;
    // Every text contains the empty string, so without the first test an unset failure would hit
    // each utterance. The words are cleared once they match and so fail one utterance only.
    m_fails = !m_failWords.isEmpty() && text.contains(m_failWords);
    if (m_fails)
        m_failWords.clear();
    if (!listHasVoice(m_voiceList, voice.name)) {
        m_fails = true;
        m_failCode = kNoVoice;
    }

    const Utterance utterance = m_current;
    // The first tick waits for the event loop, so the caller has the returned number before any
    // signal carries it.
    after(0ms, this, [this, utterance] {
        if (utterance == m_current)
            tick();
    });
    return utterance;
}

void SilentSynthesizer::tick() {
    if (!m_current || m_paused)
        return;

    const Utterance utterance = m_current;
    // An utterance of 300 ms passes 0, 33, 66 and 100 percent. One that is to fail ends at the
    // first tick at or beyond 50, here at 66, and does not report that percentage.
    const int percent = static_cast<int>(std::min<qint64>(100, m_elapsed * 100 / m_length));
    if (m_fails && percent >= 50) {
        // Cleared before the signal, so that a slot may start the next utterance without having
        // its number wiped out afterwards.
        m_current = 0;
        emit finished(utterance, m_failCode);
        return;
    }
    if (percent != m_reported) {
        m_reported = percent;
        emit progress(utterance, percent);
        // A slot of progress() may have stopped this utterance or started another, whose state
        // must not be advanced here.
        if (utterance != m_current)
            return;
    }
    if (percent >= 100) {
        m_current = 0;
        emit finished(utterance, kFinished);
        return;
    }
    m_elapsed += kSilentTick.count();
    after(kSilentTick, this, [this, utterance] {
        if (utterance == m_current)
            tick();
    });
}

void SilentSynthesizer::pauseSpeaking() {
    m_paused = true;
}

void SilentSynthesizer::resumeSpeaking() {
    if (!m_paused)
        return;
    m_paused = false;
    const Utterance utterance = m_current;
    after(kSilentTick, this, [this, utterance] {
        if (utterance && utterance == m_current)
            tick();
    });
}

void SilentSynthesizer::stopSpeaking() {
    // Any tick still scheduled no longer matches, so the utterance ends without a finished()
    // signal.
    m_current = 0;
    m_paused = false;
}

void SilentSynthesizer::failText(const QString& words, int code) {
    m_failWords = words;
    m_failCode = code;
}

QStringList SilentSynthesizer::spokenTexts() const {
    QStringList texts;
    for (const Spoken& spoken : m_spoken)
        texts.append(spoken.text);
    return texts;
}

// --- The companion app ---

Companion companion() {
    return companionState();
}

void setCompanion(const Companion& companion) {
    companionState() = companion;
}

bool openCompanion() {
    // Opens nothing itself: the answer comes from the state that setCompanion() stored.
    return companionState().installed && companionState().opens;
}

QString companionDownloadAddress() {
    return downloadAddress();
}

void setCompanionDownloadAddress(const QString& address) {
    downloadAddress() = address;
}

} // namespace pelio::Speech
