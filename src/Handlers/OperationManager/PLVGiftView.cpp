/*
 * Lays out the badge, loads the gift's picture into it and opens the gift's link on a tap. The tap
 * reads the model that setGift stored, so it does nothing before a gift with a link is set.
 */
#include "Handlers/OperationManager/PLVGiftView.h"

#include "Handlers/OperationManager/PLVOperationManager.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/ImageLoader.h"

namespace pelio {
namespace {

constexpr double kCloseSize = 16;
constexpr double kCloseOverhang = 8; // the close button stands out over the picture's corner

} // namespace

PLVGiftView::PLVGiftView(const QRectF& frame) : View(frame) {
    setName("gift.badge");
    const double side = frame.width();
    // With a side of 40 the picture is 32 by 32 at (0, 8), and the close button spans x 24 to 40
    // and y 0 to 16.
    m_giftButton = add<Button>(QRectF(0, kCloseOverhang, side - kCloseOverhang, side - kCloseOverhang));
    m_giftButton->setName("gift.button");
    m_giftButton->imageView()->setContentMode(ContentMode::ScaleToFill);
    m_giftButton->onClick([this] { onGiftButtonClick(); });

    m_closeButton = add<Button>(QRectF(side - kCloseSize, 0, kCloseSize, kCloseSize));
    m_closeButton->setName("gift.close");
    m_closeButton->setImage(picture("shelf_notice_close_button"));
    m_closeButton->setTouchMargins({6, 6, 6, 6});
    m_closeButton->onClick([this] { setHidden(true); });
}

void PLVGiftView::setGift(const PLVBannerModel& gift) {
    m_giftModel = gift;
    // The new model is kept even without a picture address, and the picture shown before stays.
    if (gift.imgUrl.isEmpty())
        return;
    ImageLoader::sharedInstance().load(gift.imgUrl, this,
                                       [button = QPointer<Button>(m_giftButton)](const QImage& image) {
                                           // The button may be gone when the picture arrives.
                                           if (button && !image.isNull())
                                               button->setBackgroundImage(image);
                                       });
}

void PLVGiftView::onGiftButtonClick() {
    // A gift always opens its link, whatever its kind.
    if (m_giftModel && !m_giftModel->jumpUrl.isEmpty())
        PLVOperationManager::sharedInstance().jumpToURL({}, m_giftModel->jumpUrl);
}

} // namespace pelio
