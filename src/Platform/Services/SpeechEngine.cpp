/*
 * Turns a text into samples, plays them and reports back on the synthesizer's own thread. A start
 * launches a thread that renders the text, writes the samples chunk by chunk and posts its
 * progress and finish code. Pausing and cancelling reach that thread through a Playback that both
 * sides share under its mutex. Posted call-backs are compared with the current utterance number
 * when they arrive, so an interrupted utterance stays silent even if its reports were already
 * queued. Only one such thread exists at a time, because a start first joins the one before.
 */
#include "Platform/Services/Speech.h"

#include "Platform/System/LateLibrary.h"
#include "Platform/System/Log.h"

#include <espeak-ng/speak_lib.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// The real voice: the speech engine renders a whole sentence into samples, which a thread of its own then plays through
// the sound server in short pieces, so that pausing and stopping take effect at once.
namespace pelio::Speech {
namespace {

// The pause and cancel flags are looked at once per chunk, so this bounds how much more is written
// after a request.
constexpr int kChunkMilliseconds = 40;
// What the sound server holds ahead: small, so that pausing and stopping are heard at once.
constexpr int kBufferMilliseconds = 120;

// The speech engine and the sound server, with all that they bring, are loaded with the first sentence read aloud.
struct SpeechLibraries {
    decltype(&espeak_Initialize) initialize;
    decltype(&espeak_SetVoiceByName) setVoiceByName;
    decltype(&espeak_SetSynthCallback) setSynthCallback;
    decltype(&espeak_SetParameter) setParameter;
    decltype(&espeak_Synth) synth;
    decltype(&espeak_Synchronize) synchronize;
    decltype(&pa_simple_new) openStream;
    decltype(&pa_simple_write) write;
    decltype(&pa_simple_drain) drain;
    decltype(&pa_simple_flush) flush;
    decltype(&pa_simple_free) closeStream;
    decltype(&pa_strerror) errorText;

    // One missing function counts as a missing library, so the callers need not test the pointers
    // one by one.
    bool isComplete() const {
        return initialize && setVoiceByName && setSynthCallback && setParameter && synth && synchronize && openStream &&
               write && drain && flush && closeStream && errorText;
    }
};

// Null when either library is missing.
const SpeechLibraries* speechLibraries() {
    static LateLibrary engine("libespeak-ng.so.1");
    static LateLibrary sound("libpulse-simple.so.0"); // which brings the sound server's own library
    // Runs once, and the outcome is kept, a failure included: a library installed later is found
    // only after a restart. Initialising a local static is thread-safe, which matters because the
    // playing thread is usually the first to get here.
    static const std::optional<SpeechLibraries> libraries = []() -> std::optional<SpeechLibraries> {
        if (!engine.load() || !sound.load())
            return std::nullopt;
        const SpeechLibraries found{
            .initialize = engine.function<decltype(&espeak_Initialize)>("espeak_Initialize"),
            .setVoiceByName = engine.function<decltype(&espeak_SetVoiceByName)>("espeak_SetVoiceByName"),
            .setSynthCallback = engine.function<decltype(&espeak_SetSynthCallback)>("espeak_SetSynthCallback"),
            .setParameter = engine.function<decltype(&espeak_SetParameter)>("espeak_SetParameter"),
            .synth = engine.function<decltype(&espeak_Synth)>("espeak_Synth"),
            .synchronize = engine.function<decltype(&espeak_Synchronize)>("espeak_Synchronize"),
            .openStream = sound.function<decltype(&pa_simple_new)>("pa_simple_new"),
            .write = sound.function<decltype(&pa_simple_write)>("pa_simple_write"),
            .drain = sound.function<decltype(&pa_simple_drain)>("pa_simple_drain"),
            .flush = sound.function<decltype(&pa_simple_flush)>("pa_simple_flush"),
            .closeStream = sound.function<decltype(&pa_simple_free)>("pa_simple_free"),
            .errorText = sound.function<decltype(&pa_strerror)>("pa_strerror"),
        };
        return found.isComplete() ? std::optional(found) : std::nullopt;
    }();
    // Points into the static, so it stays valid while the process runs.
    return libraries ? &*libraries : nullptr;
}

// The engine keeps one state for the process, so renders take turns.
std::mutex& engineMutex() {
    static std::mutex mutex;
    return mutex;
}

// The caller must hold engineMutex(). The engine is initialised with the first call, and its rate,
// or the negative error code, is returned from then on. Without the last flag the engine would end
// the process when its voice data is missing.
int engineSampleRate(const SpeechLibraries& speech) {
    static const int rate = speech.initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    return rate;
}

// The engine calls this repeatedly during a render, with the byte array that was passed to synth
// as the user data. The final call brings no samples, hence the null test. Returning 0 lets the
// synthesis go on.
int collectSamples(short* samples, int count, espeak_EVENT* events) {
    auto* target = static_cast<QByteArray*>(events->user_data);
    if (target && samples && count > 0)
        target->append(reinterpret_cast<const char*>(samples), static_cast<qsizetype>(count) * sizeof(short));
    return 0;
}

// Words per minute: a calm 175 in the middle, from 100 to 350.
int engineRate(int speed) {
    speed = std::clamp(speed, 0, 100);
    // Two slopes that meet at 175: speed 25 gives 137 and speed 75 gives 262, the halves being cut
    // off by the integer division.
    return speed <= 50 ? 100 + speed * 3 / 2 : 175 + (speed - 50) * 7 / 2;
}

// What the two threads share for one utterance. Both flags are read and written under the mutex.
// Every utterance gets a fresh one, so a cancel or a pause cannot carry over to the next.
struct Playback {
    std::mutex mutex;
    std::condition_variable wake;
    bool paused = false;
    bool cancelled = false;
};

class EngineSynthesizer : public Synthesizer {
public:
    // Must run before the members go: destroying a thread that is still joinable ends the process,
    // and the thread uses this object until it returns.
    ~EngineSynthesizer() override { finishThread(); }

    Utterance startSpeaking(const QString& text, const Voice& voice) override {
        // Joined before the number changes and a new thread is assigned, since assigning to a
        // joinable thread would terminate the process.
        finishThread();
        const Utterance utterance = ++m_last;
        m_current = utterance;
        m_playback = std::make_shared<Playback>();
        // Text and voice are captured by value, as the caller's references may be gone before the
        // thread reads them.
        m_thread = std::thread([this, utterance, text, voice, playback = m_playback] {
            const int code = play(utterance, text, voice, *playback);
            // Called from the playing thread, this queues the lambda for the thread the
            // synthesizer lives in. It therefore comes after the progress posted earlier, and if
            // the object is destroyed first, Qt drops it.
            QMetaObject::invokeMethod(this, [this, utterance, code] {
                if (utterance != m_current)
                    return;
                m_current = 0;
                emit finished(utterance, code);
            });
        });
        return utterance;
    }

    void pauseSpeaking() override { setPaused(true); }
    void resumeSpeaking() override { setPaused(false); }

    void stopSpeaking() override {
        // Cleared first, so the kStopped code that the thread posts on its way out is not passed
        // on.
        m_current = 0;
        finishThread();
    }

    bool isSpeaking() const override { return m_current != 0; }
    QString voiceList() const override { return shippedVoiceList(); }

private:
    // Runs on the playing thread and touches nothing of the object but postProgress(). The code it
    // returns tells which stage ended it: kNoVoice for the render, kNoSound for the output,
    // kStopped for a cancel.
    int play(Utterance utterance, const QString& text, const Voice& voice, Playback& playback) {
        const Rendered rendered = renderWithEngine(text, voice);
        if (rendered.sampleRate <= 0)
            return kNoVoice;

        const pa_sample_spec spec{PA_SAMPLE_S16LE, static_cast<uint32_t>(rendered.sampleRate), 1};
        // Two bytes per mono sample: at 22050 Hz the 120 ms come to 5292 bytes. The fields set to
        // -1 leave the choice to the sound server.
        const auto bytes = static_cast<uint32_t>(rendered.sampleRate * 2 * kBufferMilliseconds / 1000);
        const pa_buffer_attr buffer{.maxlength = static_cast<uint32_t>(-1),
                                    .tlength = bytes,
                                    .prebuf = static_cast<uint32_t>(-1),
                                    .minreq = static_cast<uint32_t>(-1),
                                    .fragsize = static_cast<uint32_t>(-1)};
        const SpeechLibraries* speech = speechLibraries();
        if (!speech)
            return kNoSound;
        int error = 0;
        pa_simple* sound = speech->openStream(nullptr, "Pelio", PA_STREAM_PLAYBACK, nullptr, "Reading aloud", &spec,
                                              nullptr, &buffer, &error);
        if (!sound) {
            Log::warning("speech", QString("No sound output: %1").arg(speech->errorText(error)));
            return kNoSound;
        }

        // Multiplied by two last, so a chunk always holds whole samples: at 22050 Hz it is 882
        // samples or 1764 bytes.
        const qsizetype chunk = rendered.sampleRate * kChunkMilliseconds / 1000 * 2;
        const qsizetype total = rendered.samples.size();
        int code = kFinished;
        int reported = -1;
        // A render without samples skips the loop and still counts as spoken to the end.
        for (qsizetype offset = 0; offset < total; offset += chunk) {
            {
                std::unique_lock lock(playback.mutex);
                // Sleeps while paused. A cancel must wake it too, or stopping a paused utterance
                // would wait for ever in the join.
                playback.wake.wait(lock, [&] { return !playback.paused || playback.cancelled; });
                if (playback.cancelled) {
                    code = kStopped;
                    break;
                }
            }
            const qsizetype length = std::min(chunk, total - offset);
            // Done outside the lock, because the write blocks while the server's buffer is full
            // and would hold up setPaused() and finishThread().
            if (speech->write(sound, rendered.samples.constData() + offset, static_cast<size_t>(length), &error) < 0) {
                code = kNoSound;
                break;
            }
            const int percent = static_cast<int>((offset + length) * 100 / total);
            // Several chunks may fall on the same percentage, which is posted once. The last chunk
            // reaches 100, but that is held back until the sound has been played out.
            if (percent != reported && percent < 100) {
                reported = percent;
                postProgress(utterance, percent);
            }
        }
        if (code == kFinished) {
            // Waits until the server has played what it still holds; closing at once would cut off
            // the end of the sentence.
            speech->drain(sound, &error);
            postProgress(utterance, 100);
        } else {
            // Throws away what is still buffered, so a stop is not followed by the rest of the
            // buffer.
            speech->flush(sound, &error);
        }
        speech->closeStream(sound);
        return code;
    }

    void postProgress(Utterance utterance, int percent) {
        QMetaObject::invokeMethod(this, [this, utterance, percent] {
            if (utterance == m_current)
                emit progress(utterance, percent);
        });
    }

    void setPaused(bool paused) {
        // There is no playback before the first start and after a stop, so the request is then
        // dropped and does not affect the next utterance.
        if (!m_playback)
            return;
        {
            const std::lock_guard lock(m_playback->mutex);
            m_playback->paused = paused;
        }
        // The flag was changed under the mutex, so the change cannot slip in between the waiting
        // thread's test and its sleep and leave it unwoken.
        m_playback->wake.notify_all();
    }

    // Blocks the caller until the thread has returned. A render or a write in progress is
    // completed first, since the cancel flag is read only between chunks. A thread that ended by
    // itself is still joinable and is joined at once. Without a thread this does nothing.
    void finishThread() {
        if (m_playback) {
            {
                const std::lock_guard lock(m_playback->mutex);
                m_playback->cancelled = true;
            }
            m_playback->wake.notify_all();
        }
        if (m_thread.joinable())
            m_thread.join();
        m_playback.reset();
    }

    std::thread m_thread;
    std::shared_ptr<Playback> m_playback;
    Utterance m_last = 0;
    std::atomic<Utterance> m_current = 0;
};

} // namespace

Rendered renderWithEngine(const QString& text, const Voice& voice) {
    const SpeechLibraries* speech = speechLibraries();
    if (!speech)
        return {};
    // Held to the end of the function: voice, parameters and call-back are engine-wide, so another
    // render in between would change them for this one.
    const std::lock_guard lock(engineMutex());
    const int rate = engineSampleRate(*speech);
    const QByteArray engineVoice = engineVoiceFor(voice.name, text).toUtf8();
    // Any failure gives a sample rate of 0, which play() reports as kNoVoice.
    if (rate <= 0 || engineVoice.isEmpty() || speech->setVoiceByName(engineVoice.constData()) != EE_OK)
        return {};

    speech->setSynthCallback(collectSamples);
    speech->setParameter(espeakRATE, engineRate(voice.speed), 0);
    // The engine's normal volume is 100, so the middle setting of 50 maps to it and 100 gives
    // twice that.
    speech->setParameter(espeakVOLUME, std::clamp(voice.volume, 0, 100) * 2, 0);
    speech->setParameter(espeakPITCH, std::clamp(voice.pitch, 0, 100), 0);

    Rendered rendered;
    const QByteArray utf8 = text.toUtf8();
    // The size includes the terminating zero that QByteArray keeps after its data. The array
    // passed last is the one that collectSamples() fills.
    if (speech->synth(utf8.constData(), static_cast<size_t>(utf8.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8,
                      nullptr, &rendered.samples) != EE_OK)
        return {};
    speech->synchronize();
    rendered.sampleRate = rate;
    return rendered;
}

std::unique_ptr<Synthesizer> makeEngineSynthesizer() {
    return std::make_unique<EngineSynthesizer>();
}

} // namespace pelio::Speech
