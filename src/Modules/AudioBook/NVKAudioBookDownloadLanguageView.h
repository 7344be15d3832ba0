#pragma once

#include "Platform/Ui/View.h"

namespace pelio {

class EKOThemeManager;

class NVKAudioBookDownloadLanguageViewDelegate {
public:
    virtual ~NVKAudioBookDownloadLanguageViewDelegate() = default;
    virtual void back() {}
    virtual void download() {}
};

// Sends the listener to the page where more voices can be had.
class NVKAudioBookDownloadLanguageView : public View {
public:
    static constexpr double kHeight = 313;

    NVKAudioBookDownloadLanguageView(const QRectF& frame, const EKOThemeManager& theme,
                                     NVKAudioBookDownloadLanguageViewDelegate& delegate);
};

} // namespace pelio
