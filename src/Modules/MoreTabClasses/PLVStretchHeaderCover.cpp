/*
 * Lays an image view behind a table's header and reshapes it on every scroll signal. The sign of
 * the content offset picks the mode: a negative one stretches the picture and steps the blur, zero
 * or more slides it away and fades the header. The blur is computed once per picture on the
 * background queue into a child view; from then on a pull changes just that child's alpha.
 */
#include "Modules/MoreTabClasses/PLVStretchHeaderCover.h"

#include "Platform/System/Queues.h"
#include "Platform/Ui/TableView.h"
#include "Shared/Progress/UIImageEffects.h"

#include <array>

namespace pelio {
namespace {

constexpr double kPullPerBlurStep = 60;
// How much of the fully blurred copy shows at rest and at each step of the pull.
constexpr std::array<double, 5> kBlurShares{0, 0.1, 0.31, 0.52, 0.73};
constexpr double kFullBlurRadius = 24;

} // namespace

PLVStretchHeaderCover::PLVStretchHeaderCover(TableView& table, View& header)
    : ImageView(QRectF(0, 0, table.width(), header.height())), m_table(table), m_header(header),
      m_blurred(add<ImageView>(bounds())) {
    setContentMode(ContentMode::AspectFill);
    setClipsToBounds(true);
    setAutoresizesSubviews(true);
    m_blurred->setContentMode(ContentMode::AspectFill);
    m_blurred->setAutoresizing(Flexible::Size);
    m_blurred->setAlpha(0);
    connect(&m_table, &TableView::scrolled, this, [this] { follow(); });
}

void PLVStretchHeaderCover::setCover(const QImage& image, bool isDefaultArtwork) {
    m_isDefaultArtwork = isDefaultArtwork;
    setImage(image);
    // The old blurred copy has to go at once: it would otherwise lie over the new picture until
    // the new blur arrives, and default artwork never gets one.
    m_blurred->setImage({});
    showBlurStep(0);
    if (isDefaultArtwork || image.isNull())
        return;
    Queue::background().run(
        [image] { return UIImageEffects::imageByApplyingBlurToImage(image, kFullBlurRadius, std::nullopt, 1); }, this,
        [this, image](const QImage& blurred) {
            // Another cover may have been set while this one was blurring. The cache keys then
            // differ and the late result is dropped.
            if (this->image().cacheKey() == image.cacheKey())
                m_blurred->setImage(blurred);
        });
}

void PLVStretchHeaderCover::showBlurStep(int step) {
    m_blurStep = step;
    m_blurred->setAlpha(kBlurShares[static_cast<size_t>(step)]);
}

void PLVStretchHeaderCover::follow() {
    const double offset = m_table.contentOffset().y();
    const double coverHeight = m_header.height();
    const QPointF tableOrigin = m_table.origin();
    if (offset < 0) {
        // The offset is negative here, so subtracting it adds the pull: a header of 200 at offset
        // -50 gives a height of 250, with the top edge held at the table's.
        setFrame(tableOrigin.x(), tableOrigin.y(), m_table.width(), coverHeight - offset);
        m_header.setAlpha(1);
        // A pull of 30 gives step 1, 60 gives step 2, and from 180 on the cap holds it at 4, the
        // last index of kBlurShares. Without the cap a long pull would read past the array.
        const int step =
            std::min(static_cast<int>(-offset / kPullPerBlurStep) + 1, static_cast<int>(kBlurShares.size()) - 1);
        if (!m_isDefaultArtwork && step != m_blurStep)
            showBlurStep(step);
    } else {
        setFrame(tableOrigin.x(), tableOrigin.y() - offset, m_table.width(), coverHeight);
        // The header is gone after half its height: at a height of 200, offset 50 gives 0.5 and
        // offset 100 gives 0.
        m_header.setAlpha(std::max(0.0, 1 - 2 * offset / coverHeight));
        if (m_blurStep != 0)
            showBlurStep(0);
    }
}

} // namespace pelio
