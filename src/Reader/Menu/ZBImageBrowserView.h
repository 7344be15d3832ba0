#pragma once

#include "Platform/System/Clock.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/View.h"

namespace pelio {

class ImageView;
class ScrollView;

// A picture of the book over the whole screen. It grows out of its place on the page, can be zoomed and moved, and
// shrinks back at a tap, after which the browser discards itself.
class ZBImageBrowserView : public View {
public:
    // The place is the picture's on the screen. Without a picture or a place the browser builds nothing.
    ZBImageBrowserView(const QImage& picture, const QRectF& place);

protected:
    bool keyPressed(Qt::Key key) override;

private:
    void putPictureOnPage();
    void sharpenFor(double zoom);
    void toggleZoom(QPointF tap);
    void close();

    QRectF m_place;
    ScrollView* m_scrollView = nullptr;
    View* m_zoomedView = nullptr;
    ImageView* m_imageView = nullptr;
    Timer m_doubleTapGuard;
    ValueAnimator m_tapZoom;
    bool m_isZoomingToTap = false;
    bool m_isClosing = false;
};

} // namespace pelio
