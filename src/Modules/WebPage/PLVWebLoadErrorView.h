#pragma once

#include "Platform/Ui/View.h"

namespace pelio {

class ImageView;
class Label;
class PLVPopSpringButton;

// Covers a page that could not be loaded, and offers to try again. It is as large as the screen, its content a little
// above the screen's middle, and the page it lies on shows what falls inside it. A page too low for that content, such
// as a panel in the reader, is covered as it is instead, with the content centred in it.
class PLVWebLoadErrorView : public View {
public:
    explicit PLVWebLoadErrorView(std::function<void()> retry);

    // Lays the view over a page of this size.
    void coverPage(QSizeF page);

protected:
    void layoutSubviews() override;

private:
    ImageView* m_picture;
    Label* m_message;
    PLVPopSpringButton* m_button;
    bool m_fitsPage = false;
};

} // namespace pelio
