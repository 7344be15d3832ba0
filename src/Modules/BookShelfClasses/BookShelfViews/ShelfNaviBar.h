#pragma once

#include "Platform/System/Clock.h"
#include "Platform/Ui/View.h"

namespace pelio {

class Button;
class LinesToCrossIcon;
class PLVPopSpringButton;
class PLVTitleAnimatedView;

// The shelf's clear top bar. In edit mode cancel and select-all take the places of the edit and more buttons.
class ShelfNaviBar : public View {
public:
    ShelfNaviBar();

    Button* editBooksBtn() const { return m_editButton; }
    Button* cancelEditBooksBtn() const { return m_cancelButton; }
    PLVPopSpringButton* addBooksBtn() const { return m_moreButton; }
    PLVPopSpringButton* allSelEditBooksBtn() const { return m_selectAllButton; }
    PLVTitleAnimatedView* naviTitleView() const { return m_titleView; }

    void setEditing(bool editing);
    void setCanEdit(bool canEdit);
    void setOffersUnselectAll(bool offers);

    // Rolls a line of news into the title's place, and the title back. Edit mode keeps its own title.
    void showMessage(const QString& text);
    void showDefaultTitle();

private:
    void enterEditing();
    void leaveEditing();
    void showModeTitle(bool animated);
    double editButtonAlpha() const;

    PLVTitleAnimatedView* m_titleView;
    Button* m_editButton;
    Button* m_cancelButton;
    LinesToCrossIcon* m_cancelIcon;
    PLVPopSpringButton* m_moreButton;
    PLVPopSpringButton* m_selectAllButton;
    Timer m_titleRetry;
    bool m_isEditing = false;
};

} // namespace pelio
