#pragma once

#include "Platform/Ui/Button.h"

namespace pelio {

// The bar above a web page. Given the page's header picture, it shows that behind white controls, moves it along with
// the page and fades the title in. Its buttons are named "web.back", "web.close" and "web.action".
class PLVBookCoverTitleView : public View {
public:
    // Its top 20 points lie above the screen.
    static constexpr int kHeight = 84;

    PLVBookCoverTitleView();

    Label* titleLabel() const { return m_titleLabel; }
    Button* backButton() const { return m_backButton; }
    Button* closeButton() const { return m_closeButton; }
    Button* bookShelfBtn() const { return m_bookShelfBtn; } // the right-hand button, whatever it is for
    View* lineView() const { return m_lineView; }
    void changeBookShelfButtonImg(const QString& pictureName);

    QImage bgImage() const { return m_bgImageView->image(); }
    void setBgImage(const QImage& image); // for good; a null image changes nothing
    void setScrollToPoint(QPointF pageOffset);

private:
    Button* addButton(const QRectF& frame, const QString& name);

    ImageView* m_bgImageView;
    View* m_lineView;
    Label* m_titleLabel;
    Button* m_backButton;
    Button* m_closeButton;
    Button* m_bookShelfBtn;
    QString m_bookShelfImgName;
};

} // namespace pelio
