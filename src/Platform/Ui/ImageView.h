#pragma once

#include "Platform/System/Clock.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/View.h"

namespace pelio {

enum class ContentMode { ScaleToFill, AspectFit, AspectFill, Center, Top, Bottom, Left, Right, TopLeft };

// Shows a picture, cut at the view's bounds. It takes no touches until user interaction is turned on.
class ImageView : public PaintedView {
public:
    explicit ImageView(const QRectF& frame = {}, const QImage& image = {});
    explicit ImageView(const QImage& image); // at the picture's own size

    QImage image() const { return m_image; }
    void setImage(const QImage& image); // also gives up a picture that is being loaded
    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode);

    // Shows the placeholder and then the picture at the address, through ImageLoader; a picture that is in memory shows
    // at once. The completion gets a null image on failure, and is dropped when the view is given another picture.
    void setImageUrl(const QString& url, const QImage& placeholder = {},
                     std::function<void(const QImage&)> completion = {});
    void cancelImageLoad();

    // A sequence of frames, shown in place of the picture. `duration` is one pass; 0 repeats mean for ever.
    void setAnimationImages(const QList<QImage>& frames, Duration duration, int repeatCount = 0);
    void startAnimating();
    void stopAnimating();
    bool isPlayingFrames() const { return m_playing; }

    QSizeF sizeThatFits(QSizeF limit) const override;

protected:
    void draw(QPainter& painter, const QRectF& rect) override;
    QImage drawnAsIs(const QRectF& rect) const override;
    void didMoveToWindow() override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    void redraw();
    void updateFrameTimer();
    void showCurrentFrame();

    QImage m_image;
    ContentMode m_contentMode = ContentMode::ScaleToFill;
    int m_loadCount = 0;

    QList<QImage> m_frames;
    Duration m_passDuration{};
    Duration m_playStart{};
    int m_repeatCount = 0;
    qsizetype m_frameIndex = 0;
    bool m_playing = false;
    Timer m_frameTimer;
    Timer m_playEnd;
};

} // namespace pelio
