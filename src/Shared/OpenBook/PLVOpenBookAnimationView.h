#pragma once

#include "Platform/System/Clock.h"
#include "Shared/Base/PLVUIView.h"

namespace pelio {

class ImageView;

// A book that opens from its cover into the whole screen, or closes back into it. It serves once, covers the screen
// and swallows touches; whoever runs it discards it after the last stage.
class PLVOpenBookAnimationView : public PLVUIView {
    Q_OBJECT

public:
    enum class Purpose { Open, Close };
    enum class Stage { WillOpen = 1, DidOpen = 2, WillClose = 3, DidClose = 4 };
    using StageBlock = std::function<void(Stage)>;

    static constexpr Duration kDuration{800};

    // `coverFrame`, in the screen's coordinates, is where the book starts or ends.
    PLVOpenBookAnimationView(Purpose purpose, const QRectF& coverFrame);
    ~PLVOpenBookAnimationView() override;

    void setCoverSnapshot(const QImage& cover);
    // The page inside the book. The view stays where it is: the book shows a picture of it, which is renewed while it
    // opens, since the first page may still be on its way.
    void setExtContentViewRef(View* content);
    // The screen behind the book, which recedes a little.
    void setExtBackgroundViewRef(View* background) { m_background = background; }

    void openBookWithBlock(StageBlock block);
    void closeBookWithBlock(StageBlock block);

signals:
    // Sent before the block hears of the same stage.
    void stageReached(pelio::PLVOpenBookAnimationView::Stage stage);

private:
    void swingCover();
    void moveBook(const QRectF& target, double overshoot, double maskAlpha, double backgroundScale, Stage lastStage);
    void placeBook(const QRectF& frame, double scale = 1);
    void scaleBackground(double scale);
    void report(Stage stage);

    Purpose m_purpose;
    QRectF m_coverFrame;
    View* m_book;
    ImageView* m_page;
    View* m_mask;
    ImageView* m_cover;
    QPointer<View> m_content;
    QPointer<View> m_background;
    Timer m_pageRenewal;
    StageBlock m_block;
};

} // namespace pelio
