#pragma once

#include "Shared/Base/PLVUIView.h"

namespace pelio {

class Button;
class PLVPanelView;

// The menu that springs out of the shelf's more button, over a dimmed screen. It serves once and then deletes itself.
class PLVBookShelfMenuPopView : public PLVUIView {
    Q_OBJECT

public:
    enum class Item { BookStore = 0, WifiImport = 1, SignIn = 2 };

    // The tip of its arrow lies at `point` of the screen.
    PLVBookShelfMenuPopView(QPointF point, bool offersSignIn);

    // It stays hidden until it is shown. A menu that is going away stays going.
    void showPopView();
    void hidePopView();
    // The red mark on the sign-in item, when there is one.
    void showSignInRedDot(bool show);

signals:
    void MenuPopViewClickedAtIndex(pelio::PLVBookShelfMenuPopView::Item item);
    // It was closed without a choice.
    void hideFinished();

private:
    Button* addItem(Item item, const QString& titleKey, const QString& imageName);
    void addSeparator(double y);
    void choose(Item item);

    void touchBegan(const Touch&) override {}
    // A touch outside the items.
    void touchEnded(const Touch&) override;
    bool keyPressed(Qt::Key key) override;

    View* m_mask;
    PLVPanelView* m_panel;
    Button* m_signInButton = nullptr;
    bool m_isClosing = false;
};

} // namespace pelio
