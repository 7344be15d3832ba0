#pragma once

#include "Handlers/OperationManager/PLVOperationModel.h"
#include "Platform/Ui/View.h"

#include <functional>
#include <optional>

namespace pelio {

class Button;
class ImageView;
class Label;

// The one-line notice bar: a speaker, a text that scrolls to the left when it is longer than its room, and a close
// button. Hosts make it as wide as the screen and 32 points high:
//
//     auto* bar = add<PLVNoticeView>(QRectF(0, top, screenWidth(), PLVNoticeView::kHeight));
//     bar->setCloseNoticeBlock([this] { closeNotice(); });
//     bar->setNoramlNotice(notice);
//
// A tap opens the notice's link through the operation manager. The scrolling lives and dies with the bar, and a bar
// runs one scroll loop at most. Main thread only.
class PLVNoticeView : public View {
public:
    static constexpr double kHeight = 32;
    static constexpr double kScrollSpeed = 50; // points a second

    explicit PLVNoticeView(const QRectF& frame);

    // Shows a bar notice; one without content leaves the text as it is.
    void setNoramlNotice(const PLVNoticeModel& notice);
    // The same, in the recharge look when the notice belongs to the recharge bar.
    void configView(const PLVNoticeModel& notice);
    // A fixed text on a coloured bar, without close button and without scrolling.
    void configViewWithStaticText(const QString& text, const QString& bgColorStr);

    void setCloseNoticeBlock(std::function<void()> block) { m_closeNoticeBlock = std::move(block); }
    void setClickNoticeBlock(std::function<void()> block) { m_clickNoticeBlock = std::move(block); }

    // One pass of the scroll loop, which goes on while `animationEnabled` holds.
    void startAnim();
    void stopAnim();
    bool isScrolling() const { return animationEnabled; }

    const std::optional<PLVNoticeModel>& normalNotice() const { return m_normalNotice; }
    QString visibleText() const override;

    // Hosts with a look of their own reach these directly.
    View* backgroundMaskView;
    Button* closeButton;
    Label* noticeLabel;
    bool animationEnabled = false;

private:
    void closeNoticeView();
    void tapNormalNotice();
    void applyRechargeLook();
    void placeLabel();

    std::optional<PLVNoticeModel> m_normalNotice;
    ImageView* m_iconImageView;
    View* m_noticeLabelView;
    std::function<void()> m_closeNoticeBlock;
    std::function<void()> m_clickNoticeBlock;
    bool m_isWidened = false;
};

} // namespace pelio
