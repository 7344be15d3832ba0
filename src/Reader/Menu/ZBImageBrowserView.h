#pragma once

#include "Platform/System/Clock.h"
#include "Platform/Ui/View.h"

namespace pelio {

class ImageView;
class ScrollView;

// A picture of the book over the whole screen. It grows out of its place on the page, can be zoomed and moved, and
// shrinks back at a tap, after which the browser discards itself.
class ZBImageBrowserView : public View {
public:
    // The place is the picture's on the screen, and must not be empty.
    ZBImageBrowserView(const QImage& picture, const QRectF& place);

protected:
    bool keyPressed(Qt::Key key) override;

private:
    void putPictureOnPage();
    void sharpenFor(double zoom);
    void toggleZoom(QPointF focus);
    void close();

    QRectF m_place;
    ScrollView* m_scrollView;
    View* m_zoomedView;
    ImageView* m_imageView;
    Timer m_doubleTapGuard;
    bool m_isClosing = false;
};

} // namespace pelio
