/*
 * Shows a banner with a close button and hands its taps upwards: from PLVBannerView to the row
 * that holds it, and from there to the blocks set on the row. Each level runs a copy of its block,
 * so a block may be replaced while it runs.
 */
#include "Modules/BookShelfClasses/BookShelfViews/ShelfBannerRow.h"

#include "Modules/BookShelfClasses/BookShelfViews/ShelfMeasures.h"
#include "Platform/System/Log.h"
#include "Platform/System/Result.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"

namespace pelio {
namespace {

constexpr double kCloseButtonSize = 32;

} // namespace

PLVBannerView::PLVBannerView(const QRectF& frame) : View(frame), m_imageView(add<ImageView>(bounds())) {
    setName("shelf.banner");
    m_imageView->setName("shelf.banner.picture");
    m_imageView->setContentMode(ContentMode::AspectFill);
    m_imageView->setCornerRadius(3);
    m_imageView->setClipsToBounds(true);
    onTap([this] { tapBannerView(); });

    auto* close = add<Button>(QRectF(width() - kCloseButtonSize, 0, kCloseButtonSize, kCloseButtonSize));
    close->setName("shelf.banner.close");
    close->setImage(picture("shelf_banner_close_button"));
    // Keeps the picture in the top right quarter, 16 by 16, while the whole 32 by 32 takes the
    // touch.
    close->setContentInsets({kCloseButtonSize / 2, 0, 0, kCloseButtonSize / 2});
    close->onClick([this] { closeBannerView(); });
}

void PLVBannerView::closeBannerView() {
    // A copy: closing reloads the grid, which hands out new blocks.
    complete(std::function(closeBannerBlock));
    Log::debug("shelf", "closeBannerView");
}

void PLVBannerView::setBannerModel(const ShelfBanner& banner) {
    m_banner = banner;
    m_imageView->setImageUrl(banner.imgUrl);
}

void PLVBannerView::tapBannerView() {
    complete(std::function(tapBannerBlock));
    Log::debug("shelf", "tapBannerView");
    // m_banner is read only now, after the block has run.
    complete(std::function(m_banner.open));
}

ShelfBannerRow::ShelfBannerRow(double height, double bannerTopMargin) : Cell({0, 0, screenWidth(), height}) {
    // On a screen 320 wide the banner is 290 by 50; at 375 it is 345 by about 59.5.
    m_bannerView = add<PLVBannerView>(QRectF(kSideMargin, bannerTopMargin, bannerWidth(), bannerHeight()));
    // These tie the banner to the row. Setting the blocks on bannerView() instead of on the row
    // would cut the row's own blocks off.
    m_bannerView->closeBannerBlock = [this] { closeBannerView(); };
    m_bannerView->tapBannerBlock = [this] { tapBannerView(); };
}

double PLVBookShelfHeaderView::bannerTopMargin() {
    return isShortShelf() ? kShortBannerTopMargin : kBannerTopMargin;
}

void ShelfBannerRow::closeBannerView() {
    Log::info("shelf", "closeBannerView");
    complete(std::function(closeBannerBlock));
}

void ShelfBannerRow::tapBannerView() {
    Log::debug("shelf", "tapBannerView");
    complete(std::function(tapBannerBlock));
}

} // namespace pelio
