#pragma once

#include "Platform/System/Clock.h"
#include "Platform/Ui/ViewController.h"

namespace pelio {

class EKOThemeManager;
class NVKAuxiliaryBottomPanelView;
class NVKAuxiliaryProgressView;
class NVKAuxiliaryTopPanelView;
class NVKAuxiliaryViewControllerDelegate;

// The menu overlay: the top, bottom and progress panels and the day/night switch, which slide in and out together.
// Touches beside them reach the page.
class NVKAuxiliaryViewController : public ViewController {
public:
    // The options of a slide are the parts that it leaves out.
    static constexpr unsigned kWithoutTopPanel = 1;
    static constexpr unsigned kWithoutBottomPanel = 2;
    static constexpr unsigned kWithoutProgressPanel = 4;
    static constexpr unsigned kWithoutSwitch = 8;
    static constexpr unsigned kTopPanelOnly = kWithoutBottomPanel | kWithoutProgressPanel | kWithoutSwitch;

    NVKAuxiliaryViewController(EKOThemeManager& theme, NVKAuxiliaryViewControllerDelegate& delegate);

    // What becomes of the view once a hide of every part has ended.
    enum class ViewAfterHide {
        Removed,
        Kept, // until `removeIfHidden`: a panel that takes the overlay's place takes its view away once it is in
    };

    // A slide takes the place of one that is under way, whose completion is dropped. Showing hides the parts that are
    // left out; hiding leaves them as they are, and takes the view out of its superview when there are none.
    void showAnimated(unsigned options, Completion completion);
    void hideAnimated(unsigned options, Completion completion, ViewAfterHide after = ViewAfterHide::Removed);
    void removeAtOnce();
    // Takes the view away unless the overlay is shown or on its way in.
    void removeIfHidden();

    // In a superview, and not on its way out of it.
    bool isPresented();

    NVKAuxiliaryBottomPanelView& bottomView() const { return *m_bottomView; }
    NVKAuxiliaryProgressView& progressView() const { return *m_progressView; }

private:
    // Where a part rests and where it hides, from the top edge of the overlay or, for the parts below the top panel,
    // from its bottom edge, so that both follow the screen's height.
    struct Part {
        View* view;
        unsigned option;
        bool fromBottom;
        double shownY;
        double hiddenY;
    };

    void addPart(View* part, unsigned option, double hiddenY);
    double topOf(const Part& part, bool shown);
    void slide(bool show, unsigned options, Completion completion);
    void showAudioTipView();

    NVKAuxiliaryViewControllerDelegate& m_delegate;
    NVKAuxiliaryTopPanelView* m_topView;
    NVKAuxiliaryBottomPanelView* m_bottomView;
    NVKAuxiliaryProgressView* m_progressView;
    QList<Part> m_parts;
    Timer m_slideEnd;
    bool m_isLeaving = false;
};

} // namespace pelio
