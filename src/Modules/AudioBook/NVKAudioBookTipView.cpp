#include "Modules/AudioBook/NVKAudioBookTipView.h"

#include "Platform/System/Resources.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/Pictures.h"
#include "Reader/Controls/EKOImageView.h"
#include "Reader/Controls/PanelParts.h"
#include "Shared/Views/PLVPanelView.h"

namespace pelio {

NVKAudioBookTipView::NVKAudioBookTipView(const QRectF& frame, QPointF point, const EKOThemeManager& theme)
    : View(frame) {
    setName("audiobook.tip");
    const QSizeF arrow = pointSize(picture("day_audioBook_tip_arrow"));

    const double arrowOffset = kArrowOffset;
    m_holder = add<View>(bounds());
    m_holder->setUserInteractionEnabled(false);
    m_popView = m_holder->add<PLVPanelView>(
        QRectF(point.x() - arrowOffset, point.y() + arrow.height(), kPanelWidth, kPanelHeight), QMarginsF());
    // It grows out of the arrow's tip and shrinks back into it.
    m_popView->configPointsWithPosition(point, {arrowOffset / kPanelWidth, -arrow.height() / kPanelHeight});
    m_popView->setShadow({.color = QColor(0, 0, 0, 51), .radius = 3, .offset = {0, 1}});

    const PanelParts parts(*m_popView, theme);
    EKOPureColorView* background = parts.addSurface({0, 0, kPanelWidth, kPanelHeight}, "ProgressBackground");
    background->setCornerRadius(3);
    background->setClipsToBounds(true);

    auto* arrowView = m_popView->add<EKOImageView>(
        theme, ObserveMode::Night,
        QRectF(arrowOffset - arrow.width() / 2, -arrow.height(), arrow.width(), arrow.height()));
    arrowView->updateImageName("audioBook_tip_arrow");

    EKOLabel* label = parts.addLabel({0, (kPanelHeight - 44) / 2, kPanelWidth, 44}, "ProgressChapter", 14,
                                     localized("StringAudioBookFirstTipStr"));
    label->setAlignment(Qt::AlignCenter);
    label->setNumberOfLines(0);

    m_popView->setHidden(true);
}

void NVKAudioBookTipView::showTipView() {
    if (!m_holder->superview())
        addSubview(m_holder);
    m_popView->setHidden(false);
    m_popView->showAnimateWithDuration(kPopDuration, [this](bool) { m_isSpread = true; });
    m_timedHide = after(kShownFor, this, [this] { hideTipViewWithBlock(); });
}

// The panel hears only of a shrink that got to its end; it takes the holder away however the shrink ends.
void NVKAudioBookTipView::shrink(std::function<void(bool)> done) {
    m_popView->hideAnimateWithDuration(kHideDuration, std::move(done));
}

void NVKAudioBookTipView::hideTipViewWithBlock() {
    m_timedHide.cancel();
    // Marked before the shrink, whose end may not be told: the clear layer gives way to the next touch either way.
    m_timedHideRan = true;
    shrink([this](bool finished) {
        m_isShowFinished = finished;
        if (m_finishBlock)
            m_finishBlock(finished);
    });
}

void NVKAudioBookTipView::hideTipView() {
    shrink({});
}

void NVKAudioBookTipView::hideTipViewAtOnce() {
    animate(
        {.duration = kHideDuration}, [this] { m_popView->setAlpha(0); }, this, [this](bool) { removeFromSuperview(); });
}

void NVKAudioBookTipView::dismiss() {
    m_timedHide.cancel();
    m_isShowFinished = true;
    removeFromSuperview();
}

// The layer swallows every touch; once the bubble has spread, or has gone by itself after a showing cut short, a touch
// takes the layer away.
void NVKAudioBookTipView::touchBegan(const Touch&) {
    if (m_isSpread || m_timedHideRan)
        hideTipViewAtOnce();
}

} // namespace pelio
