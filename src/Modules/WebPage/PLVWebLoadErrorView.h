#pragma once

#include "Platform/Ui/View.h"

namespace pelio {

class ImageView;
class Label;
class PLVPopSpringButton;

// Covers a page that could not be loaded, and offers to try again. It fills the page it covers, however small, and
// keeps its picture, message and button inside.
class PLVWebLoadErrorView : public View {
public:
    explicit PLVWebLoadErrorView(std::function<void()> retry);

protected:
    void layoutSubviews() override;

private:
    ImageView* m_picture;
    Label* m_message;
    PLVPopSpringButton* m_button;
};

} // namespace pelio
