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

private:
    void tapBannerView();

    ShelfBanner m_banner;
    ImageView* m_imageView;
};

// A row of the grid, as wide as the screen, that holds a banner.
class ShelfBannerRow : public Cell {
public:
    static constexpr double kBannerHeight = 50;

    PLVBannerView* bannerView() const { return m_bannerView; }

protected:
    explicit ShelfBannerRow(double height);

private:
    PLVBannerView* m_bannerView;
};

class PLVBookShelfHeaderView : public ShelfBannerRow {
public:
    static constexpr double kHeight = 20 + kBannerHeight;

    PLVBookShelfHeaderView() : ShelfBannerRow(kHeight) {}
};

class PLVBookShelfFooterView : public ShelfBannerRow {
public:
    static constexpr double kHeight = 15 + kBannerHeight;

    PLVBookShelfFooterView() : ShelfBannerRow(kHeight) {}
};

} // namespace pelio
