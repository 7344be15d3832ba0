#pragma once

#include "Platform/Ui/Cell.h"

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

// A row of the grid, as wide as the screen, that holds a banner and passes its taps on to the shelf.
class ShelfBannerRow : public Cell {
public:
    static constexpr double kBannerHeight = 50;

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
    static constexpr double kHeight = kBannerTopMargin + kBannerHeight;

    PLVBookShelfHeaderView() : ShelfBannerRow(kHeight, kBannerTopMargin) {}
};

class PLVBookShelfFooterView : public ShelfBannerRow {
public:
    static constexpr double kBannerTopMargin = 15;
    static constexpr double kBannerBottomMargin = 15;
    // The row leaves the bottom margin to what follows it.
    static constexpr double kHeight = kBannerTopMargin + kBannerHeight;

    // The banner with both its margins.
    static constexpr double footerViewHeight() { return kBannerHeight + kBannerTopMargin + kBannerBottomMargin; }

    PLVBookShelfFooterView() : ShelfBannerRow(kHeight, kBannerTopMargin) {}
};

} // namespace pelio
