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
    // With nothing chosen, whitening also turns the bar back to its idle look; without it only the text changes,
    // as when the bar leaves with the books it deleted.
    void showChosenCount(int count, bool whiten = true);
    // The answer to a tap that was accepted.
    void springBack();

private:
    void pressLabels(const Animation& animation);

    View* m_topLine;
    ImageView* m_icon;
    Label* m_titleLabel;
    Label* m_numberLabel;
    Button* m_actionButton;
};

} // namespace pelio
