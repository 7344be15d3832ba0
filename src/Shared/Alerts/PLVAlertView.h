#pragma once

#include "Platform/Ui/Label.h"

namespace pelio {

// A small dialog with a title, the caller's content and two buttons, over a dim cover in the key window. The confirm
// button leaves it open, so that the caller can check the content first and then `dismiss` it. It deletes itself when
// it has closed.
class PLVAlertView : public View {
public:
    using Block = std::function<void()>;

    // The frame is in the screen's coordinates.
    explicit PLVAlertView(const QRectF& frame);

    // The content's frame is taken within the area under the title, which is 122 points high.
    void configAlertView(const QString& title, View* content, const QString& cancelButtonText,
                         const QString& sureButtonText, Block cancelBlock, Block sureBlock);

    void show();
    void dismiss(); // runs neither block

private:
    void addButton(double x, const QString& title, Block action);

    Label* m_titleLabel;
    View* m_contentView;
    View* m_buttonView;
    View* m_coverView = nullptr;
    bool m_closing = false;
};

} // namespace pelio
