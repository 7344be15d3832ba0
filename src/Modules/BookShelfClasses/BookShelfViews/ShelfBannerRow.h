#pragma once

#include "Platform/Ui/Cell.h"
#include "Platform/Ui/Screen.h"

namespace pelio {

class ImageView;

struct ShelfBanner {
    QString imgUrl;
    std::function<void()> open{}; // empty for a banner that leads nowhere
};

// A picture with rounded corners and a close button. It does not hide itself.
class PLVBannerView : public View {
public:
    explicit PLVBannerView(const QRectF& frame);

    void setBannerModel(const ShelfBanner& banner);

    std::function<void()> tapBannerBlock; // runs before the banner opens
    std::function<void()> closeBannerBlock;

    void tapBannerView();
    void closeBannerView();

private:
    ShelfBanner m_banner;
    ImageView* m_imageView;
};

// A row of the grid, as wide as the screen, that holds a banner and passes its taps on to the shelf. The banner keeps
// the proportions it was drawn in, 290 by 50 on the narrowest phone, on every width, and its picture fills it without
// being stretched.
class ShelfBannerRow : public Cell {
public:
    static constexpr double kSideMargin = 15;
    static constexpr double kBannerAspectRatio = 290.0 / 50;

    static double bannerWidth() { return screenWidth() - 2 * kSideMargin; }
    static double bannerHeight() { return bannerWidth() / kBannerAspectRatio; }

    PLVBannerView* bannerView() const { return m_bannerView; }
    void setBannerModel(const ShelfBanner& banner) { m_bannerView->setBannerModel(banner); }

    std::function<void()> tapBannerBlock;
    std::function<void()> closeBannerBlock;

    void tapBannerView();
    void closeBannerView();

protected:
    ShelfBannerRow(double height, double bannerTopMargin);

private:
    PLVBannerView* m_bannerView;
};

class PLVBookShelfHeaderView : public ShelfBannerRow {
public:
    static constexpr double kBannerTopMargin = 20;
    static constexpr double kShortBannerTopMargin = 10;

    static double bannerTopMargin();
    static double rowHeight() { return bannerTopMargin() + bannerHeight(); }

    PLVBookShelfHeaderView() : ShelfBannerRow(rowHeight(), bannerTopMargin()) {}
};

class PLVBookShelfFooterView : public ShelfBannerRow {
public:
    static constexpr double kBannerTopMargin = 15;
    static constexpr double kBannerBottomMargin = 15;
    // The row leaves the bottom margin to what follows it.
    static double rowHeight() { return kBannerTopMargin + bannerHeight(); }

    // The banner with both its margins.
    static double footerViewHeight() { return bannerHeight() + kBannerTopMargin + kBannerBottomMargin; }

    PLVBookShelfFooterView() : ShelfBannerRow(rowHeight(), kBannerTopMargin) {}
};

} // namespace pelio
