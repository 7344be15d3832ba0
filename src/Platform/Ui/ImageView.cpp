/*
 * Shows one picture, or a timed run of frames in its place. Pictures come from setImage or through
 * ImageLoader, and m_loadCount tells an answer that is still wanted from one that has been
 * overtaken. While frames play, a timer picks the frame by the time passed since the start; it
 * runs just while the view is in a window and visible.
 */
#include "Platform/Ui/ImageView.h"

#include "Platform/Ui/ImageLoader.h"
#include "Platform/Ui/Screen.h"

#include <QPainter>

#include <cmath>

namespace pelio {
namespace {

QRectF placed(QSizeF picture, const QRectF& rect, ContentMode mode) {
    using enum ContentMode;
    if (mode == ScaleToFill)
        return rect;
    if (mode == AspectFit || mode == AspectFill)
        picture.scale(rect.size(), mode == AspectFit ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);

    const double across = mode == Left || mode == TopLeft ? 0 : mode == Right ? 1 : 0.5;
    const double down = mode == Top || mode == TopLeft ? 0 : mode == Bottom ? 1 : 0.5;
    const auto onPixel = [](double position) { return std::round(position * screenScale()) / screenScale(); };
    // The space left over is shared out by position: a picture 40 wide in a width of 100 leaves
    // 60, so it starts at 30 in the centre and at 60 on the right. A picture 200 wide leaves -100
    // and starts at -50, overlapping both sides evenly.
    const QSizeF spare = rect.size() - picture;
    return {QPointF(onPixel(spare.width() * across), onPixel(spare.height() * down)), picture};
}

} // namespace

ImageView::ImageView(const QRectF& frame, const QImage& image) : PaintedView(frame), m_image(image) {
    setUserInteractionEnabled(false);
    redraw();
}

ImageView::ImageView(const QImage& image) : ImageView({QPointF(), pointSize(image)}, image) {}

void ImageView::setImage(const QImage& image) {
    // Comes before the comparison, so that setting the picture already shown also gives up a load.
    cancelImageLoad();
    // Equal keys mean the same shared contents; two pictures with equal pixels may still differ
    // here.
    if (image.cacheKey() == m_image.cacheKey())
        return;
    m_image = image;
    redraw();
}

void ImageView::redraw() {
    // An empty picture view needs no texture.
    setDrawsContent(!m_image.isNull() || !m_frames.isEmpty());
    setNeedsDisplay();
}

void ImageView::setContentMode(ContentMode mode) {
    if (std::exchange(m_contentMode, mode) != mode)
        setNeedsDisplay();
}

void ImageView::setImageUrl(const QString& url, const QImage& placeholder,
                            std::function<void(const QImage&)> completion) {
    ImageLoader& loader = ImageLoader::sharedInstance();
    const QImage known = loader.imageInMemory(url);
    // setImage raises m_loadCount, so it has to run before the load below notes the count as its
    // own.
    setImage(known.isNull() ? placeholder : known);

    loader.load(url, this, [this, load = m_loadCount, completion = std::move(completion)](const QImage& image) {
        // A changed count means that the view was given another picture or the load was cancelled.
        if (load != m_loadCount)
            return;
        if (!image.isNull())
            setImage(image);
        if (completion)
            completion(image);
    });
}

void ImageView::cancelImageLoad() {
    ++m_loadCount;
}

void ImageView::setAnimationImages(const QList<QImage>& frames, Duration duration, int repeatCount) {
    // Stops first, since the frame index and both timers belong to the old frames.
    stopAnimating();
    m_frames = frames;
    // Without a duration a frame lasts two frame intervals. With no frames either, the pass is
    // zero, but startAnimating refuses to play then, so nothing is divided by it.
    m_passDuration = duration > 0ms ? duration : Duration(2 * kFrameInterval * frames.size());
    m_repeatCount = repeatCount;
    redraw();
}

void ImageView::startAnimating() {
    if (m_frames.isEmpty() || m_playing)
        return;
    m_playing = true;
    m_playStart = Clock::uptime();
    m_frameIndex = 0;
    if (m_repeatCount > 0)
        m_playEnd = after(m_passDuration * m_repeatCount, this, [this] { stopAnimating(); });
    updateFrameTimer();
    setNeedsDisplay();
}

void ImageView::stopAnimating() {
    if (!std::exchange(m_playing, false))
        return;
    m_playEnd.cancel();
    updateFrameTimer();
    setNeedsDisplay();
}

// m_playStart is left alone, so a view that was hidden for a while goes on at the frame it would
// have reached by then.
void ImageView::updateFrameTimer() {
    if (m_playing && isInWindow() && isVisible())
        m_frameTimer = everyFrame(this, [this] { showCurrentFrame(); });
    else
        m_frameTimer.cancel();
}

void ImageView::showCurrentFrame() {
    const Duration intoPass = (Clock::uptime() - m_playStart) % m_passDuration;
    // Multiplies before dividing to keep whole numbers exact. With 4 frames in a pass of 400 ms,
    // 950 ms after the start is 150 ms into the pass, and 150 * 4 / 400 gives frame 1.
    const qsizetype index = intoPass * m_frames.size() / m_passDuration;
    if (std::exchange(m_frameIndex, index) != index)
        setNeedsDisplay();
}

QSizeF ImageView::sizeThatFits(QSizeF) const {
    return pointSize(m_image);
}

void ImageView::draw(QPainter& painter, const QRectF& rect) {
    const QImage& image = m_playing ? m_frames[m_frameIndex] : m_image;
    painter.setClipRect(rect, Qt::IntersectClip);
    drawPicture(painter, placed(pointSize(image), rect, m_contentMode), image);
}

QImage ImageView::drawnAsIs(const QRectF& rect) const {
    const QImage& image = m_playing ? m_frames[m_frameIndex] : m_image;
    // Returns the picture itself only if it would cover the rectangle pixel for pixel, with no
    // scaling, offset or stretching; otherwise a null one.
    const QSize pixels = (rect.size() * screenScale()).toSize();
    if (image.isNull() || isStretchable(image) || image.size() != pixels ||
        placed(pointSize(image), rect, m_contentMode) != rect)
        return {};
    return image;
}

void ImageView::didMoveToWindow() {
    updateFrameTimer();
}

void ImageView::itemChange(ItemChange change, const ItemChangeData& data) {
    PaintedView::itemChange(change, data);
    // This change also comes when a parent is hidden or shown.
    if (change == ItemVisibleHasChanged)
        updateFrameTimer();
}

} // namespace pelio
