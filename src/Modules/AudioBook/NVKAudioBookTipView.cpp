#include "Modules/AudioBook/NVKAudioBookTipView.h"

#include "Platform/System/Resources.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/Pictures.h"
#include "Reader/Controls/EKOImageView.h"
#include "Reader/Controls/PanelParts.h"

namespace pelio {
namespace {

constexpr double kShrunk = 0.01;

} // namespace

NVKAudioBookTipView::NVKAudioBookTipView(const QRectF& frame, QPointF point, const EKOThemeManager& theme)
    : View(frame) {
    setName("audiobook.tip");
    const QSizeF arrow = pointSize(picture("day_audioBook_tip_arrow"));

    const double arrowOffset = kArrowOffset;
    m_popView = add<View>(QRectF(point.x() - arrowOffset, point.y() + arrow.height(), kPanelWidth, kPanelHeight));
    // It grows out of the arrow's tip and shrinks back into it.
    m_popView->setAnchorPoint({arrowOffset / kPanelWidth, -arrow.height() / kPanelHeight});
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

    m_popView->setScale(kShrunk);
    m_popView->setHidden(true);
}

void NVKAudioBookTipView::showTipView() {
    m_popView->setHidden(false);
    m_popView->setAlpha(1);
    m_popView->setScale(kShrunk);
    animate(
        {.duration = kPopDuration, .curve = Curve::EaseOut}, [this] { m_popView->setScale(1); }, this,
        [this](bool finished) {
            if (finished)
                m_isSpread = true;
        });
    m_timedHide = after(kShownFor, this, [this] { hideTipViewWithBlock(); });
}

void NVKAudioBookTipView::shrink(std::function<void(bool)> done) {
    animate(
        {.duration = kHideDuration, .curve = Curve::EaseIn}, [this] { m_popView->setScale(kShrunk); }, this,
        std::move(done));
}

void NVKAudioBookTipView::hideTipViewWithBlock() {
    m_timedHide.cancel();
    shrink([this](bool finished) {
        m_popView->setHidden(true);
        m_timedHideRan = true;
        m_isShowFinished = finished;
        if (m_finishBlock)
            m_finishBlock(finished);
    });
}

void NVKAudioBookTipView::hideTipView() {
    shrink([](bool) {});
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
