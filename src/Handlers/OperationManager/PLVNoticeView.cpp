#include "Handlers/OperationManager/PLVNoticeView.h"

#include "CommonLibs/Statistics/Statistics.h"
#include "Handlers/OperationManager/PLVOperationManager.h"
#include "Platform/System/Log.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"

namespace pelio {
namespace {

constexpr double kIconSize = 16;
constexpr double kIconLeft = 15;
constexpr double kCloseWidth = 46;
// A fixed text keeps clear of the bar's right edge.
constexpr double kStaticTextEndMargin = 10;
constexpr double kTextLeft = kIconLeft + kIconSize + 10;
constexpr Duration kStandStill = 1s;
const QString kScrollKey = QStringLiteral("noticeScroll");
constexpr QStringView kRechargeLook = u"#ffb488";

} // namespace

PLVNoticeView::PLVNoticeView(const QRectF& frame) : View(frame) {
    setName("notice.bar");
    const double height = frame.height();
    backgroundMaskView = add<View>(bounds());
    backgroundMaskView->setBackgroundColor(RGBColorFromHexString(u"#000000", 0.2));

    m_iconImageView = add<ImageView>(QRectF(kIconLeft, (height - kIconSize) / 2, kIconSize, kIconSize),
                                     picture("shelf_notice_icon_speaker"));

    closeButton = add<Button>(QRectF(width() - kCloseWidth, 0, kCloseWidth, height));
    closeButton->setName("notice.close");
    closeButton->setImage(picture("shelf_notice_close_button"));
    closeButton->setContentInsets({15, (height - kIconSize) / 2, 15, (height - kIconSize) / 2});
    closeButton->onClick([this] { closeNoticeView(); });

    m_noticeLabelView = add<View>(QRectF(kTextLeft, 0, width() - kCloseWidth - kTextLeft, height));
    m_noticeLabelView->setClipsToBounds(true);
    m_noticeLabelView->setUserInteractionEnabled(false);
    noticeLabel = m_noticeLabelView->add<Label>(QRectF(0, 0, 1, height), " ", appFont(12),
                                                RGBColorFromHexString(u"#ffffff", 1), Qt::AlignHCenter);
    noticeLabel->setName("notice.text");
    noticeLabel->setMinimumScale(1); // the whole text scrolls past; it never shrinks or elides
    placeLabel();

    onTap([this] { tapNormalNotice(); });
}

QString PLVNoticeView::visibleText() const {
    return noticeLabel->text();
}

void PLVNoticeView::placeLabel() {
    noticeLabel->sizeToFit();
    noticeLabel->setFrame(0, (m_noticeLabelView->height() - noticeLabel->height()) / 2, noticeLabel->width(),
                          noticeLabel->height());
}

void PLVNoticeView::setNoramlNotice(const PLVNoticeModel& notice) {
    m_normalNotice = notice;
    if (notice.content.isEmpty())
        return;
    // A CR LF pair is one break of a line that is shown as one; a lone CR or LF stays.
    noticeLabel->setText(QString(notice.content).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    placeLabel();
    // A bar that scrolls goes on scrolling, a shorter text too.
    if (m_noticeLabelView->width() < noticeLabel->width())
        animationEnabled = true;
    if (animationEnabled)
        startAnim();
}

void PLVNoticeView::configView(const PLVNoticeModel& notice) {
    if (notice.position.contains(u'5'))
        applyRechargeLook();
    setNoramlNotice(notice);
}

void PLVNoticeView::applyRechargeLook() {
    backgroundMaskView->setHidden(true);
    closeButton->setHidden(true);
    setBackgroundColor(RGBColorFromHexString(kRechargeLook, 1));
}

void PLVNoticeView::configViewWithStaticText(const QString& text, const QString& bgColorStr) {
    if (!std::exchange(m_isWidened, true))
        m_noticeLabelView->setWidth(m_noticeLabelView->width() + kCloseWidth);
    backgroundMaskView->setHidden(true);
    closeButton->setHidden(true);
    setBackgroundColor(RGBColorFromHexString(bgColorStr, 1));
    m_normalNotice.reset();
    stopAnim();
    noticeLabel->setText(text);
    placeLabel();
    // A fixed text never scrolls: one too long for its bar shrinks a little and is then cut short, not off.
    const double room = m_noticeLabelView->width() - kStaticTextEndMargin;
    if (noticeLabel->width() > room)
        noticeLabel->setWidth(room);
}

// The loop is one endless animation of the label, so a bar has one loop at most and it ends with the bar: the text
// stands for a second, runs out to the left, comes back at once and stands another second, over and over.
void PLVNoticeView::startAnim() {
    noticeLabel->removeAnimation(kScrollKey);
    noticeLabel->setX(0);
    if (!animationEnabled)
        return;
    const double distance = noticeLabel->width();
    const double run = distance / kScrollSpeed;
    const double stand = toSeconds(kStandStill);
    const double pass = stand + run + stand;
    const double rest = noticeLabel->position().x();
    const double back = (stand + run) / pass;
    noticeLabel->addAnimation(kScrollKey, {.property = Property::PositionX,
                                           .values = {rest, rest, rest - distance, rest, rest},
                                           .keyTimes = {0, stand / pass, back, back, 1},
                                           .duration = fromSeconds(pass),
                                           .curve = Curve::Linear,
                                           .repeatCount = kRepeatForever,
                                           .keepsEndValue = false});
}

void PLVNoticeView::stopAnim() {
    animationEnabled = false;
    startAnim();
}

void PLVNoticeView::closeNoticeView() {
    Log::debug("notice", "closeNoticeView");
    stopAnim();
    if (const auto block = m_closeNoticeBlock) // a copy: the host may let go of the bar
        block();
}

void PLVNoticeView::tapNormalNotice() {
    Log::debug("notice", "tapNormalNotice");
    if (const auto block = m_clickNoticeBlock)
        block();
    if (!m_normalNotice || m_normalNotice->jumpUrl.isEmpty())
        return;
    auto& operations = PLVOperationManager::sharedInstance();
    if (m_normalNotice->showPosition() == OperationPosition::RechargeBar) {
        operations.jumpToURL(localized("StringBookStoreBookBeanCouponText"), m_normalNotice->jumpUrl);
        reportClick(150028, Stat::Click_SignIn_RechargeNotice, Stat::PageView_Server_SignIn);
        return;
    }
    operations.jumpToURL({}, m_normalNotice->jumpUrl);
}

} // namespace pelio
