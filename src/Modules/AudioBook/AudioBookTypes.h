#pragma once

#include <QString>

#include <functional>

namespace pelio {

// The values are kept and compared as numbers.
enum class AudioBookPlayState : quint64 {
    Playing = 0, // the book text is being spoken, or is about to be
    Paused = 1,  // in the middle of a sentence; resumes where it stopped
    Stopped = 2, // playing again restarts the current sentence
    Exited = 3,  // listening has ended
};

// One voice, as the synthesizer lists it.
struct EKOAudioBookLanguageModel {
    QString accent;
    QString accent_name;
    QString age;
    QString desc;
    QString language; // only "zh_cn" voices are offered
    QString name;     // given to the synthesizer, and saved as the choice
    QString nickname; // the button's title
    QString sex;
};

// A spoken notice, which goes ahead of the book text. The completion hears whether it was spoken to its end.
struct EKOAudioBookPlayItem {
    QString playText;
    std::function<void(bool finished)> playFinishCompletion;
    quint64 playLevel = 1;
};

// The sleep timer's choices, in minutes.
enum class PLVAudioBookTimeIndex : qint64 {
    Off = -1,
    Min10 = 10,
    Min20 = 20,
    Min30 = 30,
    Min60 = 60,
    Min90 = 90,
    BookEnd = 999,
};

enum class PLVTimeSelectResult : qint64 { Done = 0, Cancel = 1 };

} // namespace pelio
