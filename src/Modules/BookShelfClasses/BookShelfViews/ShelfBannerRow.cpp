#include "Modules/BookShelfClasses/BookShelfViews/ShelfBannerRow.h"

#include "Platform/System/Log.h"
#include "Platform/System/Result.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"

namespace pelio {
namespace {

constexpr double kSideMargin = 15;
constexpr double kCloseButtonSize = 32;

} // namespace

PLVBannerView::PLVBannerView(const QRectF& frame) : View(frame), m_imageView(add<ImageView>(bounds())) {
    setName("shelf.banner");
    m_imageView->setCornerRadius(3);
    m_imageView->setClipsToBounds(true);
    onTap([this] { tapBannerView(); });

    auto* close = add<Button>(QRectF(width() - kCloseButtonSize, 0, kCloseButtonSize, kCloseButtonSize));
    close->setName("shelf.banner.close");
    close->setImage(picture("shelf_banner_close_button"));
    close->setContentInsets({kCloseButtonSize / 2, 0, 0, kCloseButtonSize / 2});
    close->onClick([this] {
        Log::info("shelf", "closeBannerView");
        // A copy: closing reloads the grid, which hands out new blocks.
        complete(std::function(closeBannerBlock));
    });
}

void PLVBannerView::setBannerModel(const ShelfBanner& banner) {
    m_banner = banner;
    m_imageView->setImageUrl(banner.imgUrl);
}

void PLVBannerView::tapBannerView() {
    Log::debug("shelf", "tapBannerView");
    complete(tapBannerBlock);
    complete(std::function(m_banner.open));
}

ShelfBannerRow::ShelfBannerRow(double height) : Cell({0, 0, screenWidth(), height}) {
    m_bannerView =
        add<PLVBannerView>(QRectF(kSideMargin, height - kBannerHeight, width() - 2 * kSideMargin, kBannerHeight));
}

} // namespace pelio
