#include "Reader/Menu/ZBImageBrowserView.h"

#include "Platform/Ui/Gestures.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/ScrollView.h"

namespace pelio {
namespace {

constexpr double kDoubleTapZoom = 3;
constexpr double kLargestZoom = 5;
constexpr Duration kGrowDuration = 600ms;
constexpr Duration kDoubleTapGuard = 650ms;
constexpr Duration kDoubleTapZoomDuration = 300ms;

} // namespace

ZBImageBrowserView::ZBImageBrowserView(const QImage& picture, const QRectF& place) : m_place(place) {
    // With no picture, or no place for it, the browser stays an empty view that shows nothing and takes no tap.
    if (picture.isNull() || !(place.width() > 0 && place.height() > 0))
        return;

    setFrame(screenBounds());
    setBackgroundColor(Qt::black);
    setAlpha(0);
    m_scrollView = add<ScrollView>(bounds());

    const double fittedHeight = place.height() / place.width() * width();
    m_zoomedView = m_scrollView->add<View>(QRectF(0, (height() - fittedHeight) / 2, width(), fittedHeight));
    m_zoomedView->setName("reader.picture");
    m_imageView = m_zoomedView->add<ImageView>(m_zoomedView->bounds(), picture);
    m_scrollView->setShowsScrollIndicator(false);
    m_scrollView->setZoomView(m_zoomedView, std::min(height() / fittedHeight, 1.0), kLargestZoom);
    connect(m_scrollView, &ScrollView::didEndZooming, this, [this](double zoom) {
        if (!m_isZoomingToTap)
            sharpenFor(zoom);
    });

    const QPointF fittedCenter = m_zoomedView->center();
    putPictureOnPage();
    animate(kGrowDuration, [&] {
        m_zoomedView->setCenter(fittedCenter);
        m_zoomedView->setScale(1);
        setAlpha(1);
    });

    auto* doubleTap = addGesture<TapGesture>([this](TapGesture& tap) { toggleZoom(tap.locationIn(nullptr)); }, 2);
    onTap([this] { close(); })->requireToFail(doubleTap);
}

void ZBImageBrowserView::putPictureOnPage() {
    m_zoomedView->setCenter(m_scrollView->contentOffset() + m_place.center());
    m_zoomedView->setScale(m_place.width() / width());
}

// Zooming only magnifies what has been drawn, so draw as many of the picture's pixels as the screen can now show.
void ZBImageBrowserView::sharpenFor(double zoom) {
    const double available = m_imageView->image().width() / (width() * screenScale());
    const double detail = std::max(1.0, std::min(zoom, available));
    m_imageView->setSize(m_zoomedView->size() * detail);
    m_imageView->setCenter(m_zoomedView->bounds().center());
    m_imageView->setScale(1 / detail);
}

// Zooming in carries the point tapped to the middle of the screen, as far as the picture reaches; zooming out keeps the
// middle where it is.
void ZBImageBrowserView::toggleZoom(QPointF tap) {
    if (m_doubleTapGuard.isActive())
        return;
    m_doubleTapGuard = after(kDoubleTapGuard, this, [] {});
    if (m_scrollView->zoomScale() > 1) {
        m_scrollView->setZoomScale(1, true);
        return;
    }

    const QPointF onPicture = m_zoomedView->convertFrom(tap, nullptr);
    const QPointF middle = screenFrame().center();
    const double from = m_scrollView->zoomScale();
    m_isZoomingToTap = true;
    const auto step = [=, this](double progress) {
        m_scrollView->setZoomScale(std::lerp(from, kDoubleTapZoom, progress));
        const QPointF wanted = tap + (middle - tap) * progress;
        const QPointF now = m_zoomedView->convertTo(onPicture, nullptr);
        m_scrollView->setContentOffset(m_scrollView->clampedOffset(m_scrollView->contentOffset() + now - wanted));
    };
    m_tapZoom.start({.duration = kDoubleTapZoomDuration}, step, [this] {
        m_isZoomingToTap = false;
        sharpenFor(m_scrollView->zoomScale());
    });
}

void ZBImageBrowserView::close() {
    if (!m_scrollView || m_doubleTapGuard.isActive() || std::exchange(m_isClosing, true))
        return;

    // Stops any coasting, which would carry the picture past its place.
    m_scrollView->setContentOffset(m_scrollView->contentOffset());
    const auto shrink = [this] {
        putPictureOnPage();
        setAlpha(0);
    };
    animate(kGrowDuration, shrink, this, [this](bool) { discard(); });
}

// No key turns the page that lies beneath.
bool ZBImageBrowserView::keyPressed(Qt::Key key) {
    if (!m_scrollView)
        return false;
    if (key == Qt::Key_Escape)
        close();
    return true;
}

} // namespace pelio
