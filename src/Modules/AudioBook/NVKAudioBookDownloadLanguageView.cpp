/*
 * Builds the whole panel once in its constructor: a title bar with a way back, a picture with a
 * tip below it, and a download button at the bottom. The two buttons only pass the tap on to the
 * delegate.
 */
#include "Modules/AudioBook/NVKAudioBookDownloadLanguageView.h"

#include "Platform/System/Resources.h"
#include "Platform/Ui/Fonts.h"
#include "Reader/Controls/EKOImageView.h"
#include "Reader/Controls/PanelParts.h"

namespace pelio {

// Both click handlers keep a reference to the delegate, so it must outlive this view.
NVKAudioBookDownloadLanguageView::NVKAudioBookDownloadLanguageView(const QRectF& frame, const EKOThemeManager& theme,
                                                                   NVKAudioBookDownloadLanguageViewDelegate& delegate)
    : View(frame) {
    setName("audiobook.download");
    setClipsToBounds(true);
    const double w = width();
    const double h = height();
    const PanelParts parts(*this, theme);
    parts.addSurface({0, 0, w, h});

    EKOButton* back = parts.addImageButton({0, 0, 100, 44}, "audiobook.download.back", "rd_top_back_normal",
                                           [&delegate] { delegate.back(); });
    // The insets leave a 22 by 22 picture at the left (100 - 11 - 67 wide, 44 - 11 - 11 high),
    // while the button keeps its full 100 by 44 frame.
    back->setImageInsets({11, 11, 67, 11});
    EKOLabel* title =
        parts.addLabel({50, 0, w - 100, 44}, "TopPanelTitle", 16, localized("StringReadPageAudioBookDownloadTitle"));
    title->setAlignment(Qt::AlignCenter);
    parts.addSurface({0, 44, w, 1}, "SpecLine");

    auto* tipImage = add<EKOImageView>(theme, ObserveMode::Night, QRectF((w - 130) / 2, 45 + 32, 130, 80));
    tipImage->updateImageName("audiobook_languagebag");
    EKOLabel* tip = parts.addLabel({20, tipImage->bottom() + 20, w - 40, 44}, "AudioLabel", 14,
                                   localized("StringReadPageAudioBookDownloadTip"));
    tip->setAlignment(Qt::AlignCenter);
    tip->setNumberOfLines(0);

    parts.addSurface({0, h - 75, w, 1}, "SpecLine");
    // Measured from the bottom edge: at a height of 313 the line lies at 238 and the button runs
    // from 254 to 298, which leaves 15 below it.
    EKOButton* download = parts.addButton({15, h - 75 + 1 + 15, w - 30, 44}, "audiobook.download.go",
                                          [&delegate] { delegate.download(); });
    download->setTitle(localized("StringReadPageAudioBookDownloadButtonTitle"));
    download->setBackgroundImageWithColorName("CatalogDownloadNormal");
    download->setTitleColorName("FilterTitleSelected");
    download->setFont(appFont(16));
    download->setCornerRadius(3);
    download->setClipsToBounds(true);
    parts.addShadow(-PanelParts::kShadowHeight, PanelParts::ShadowSide::Above);
}

} // namespace pelio
