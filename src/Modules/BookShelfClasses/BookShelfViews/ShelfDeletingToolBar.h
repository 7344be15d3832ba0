#pragma once

#include "Platform/Ui/Toolbar.h"

namespace pelio {

class Button;
class ImageView;
class Label;

// Stands in for the tab bar in edit mode: one wide button, which turns red once there is something to delete.
class ShelfDeletingToolBar : public Toolbar {
public:
    ShelfDeletingToolBar();

    Button* actionButton() const { return m_actionButton; }

    void slideIn();
    void slideOut();
    void showChosenCount(int count);
    // The answer to a tap that was accepted.
    void springBack();

private:
    View* m_topLine;
    ImageView* m_icon;
    Label* m_titleLabel;
    Button* m_actionButton;
};

} // namespace pelio
