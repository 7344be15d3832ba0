#pragma once

#include "Modules/Purchase/View/Cells/PLVBuyBaseCell.h"
#include "Shared/Pop/PLVPopSpringButton.h"

#include <functional>

namespace pelio {

class ImageView;
class Label;

// The four privileges of the membership, in the order they are shown.
enum class PLVMonthlyIntroduceButtonType { FreeReading = 0, BookDiscount = 1, NewBooksFirst = 2, VipIdentity = 3 };

// One privilege: its icon over its title. A tap reports the privilege.
class PLVMonthlyIntroduceButton : public PLVPopSpringButton {
public:
    static constexpr double kWidth = 60;
    static constexpr double kHeight = 54;
    static constexpr int kTypeCount = 4;

    using Delegate = std::function<void(int type)>;

    PLVMonthlyIntroduceButton(const QRectF& frame, int type, Delegate buttonDelegate, DisplayModePtr displayMode);

    // The anchor of the privileges page that tells of a privilege; empty for an unknown one.
    static QString pageAnchor(int type);

    Delegate delegate;

    // The four titles and icon names, in the order of the privileges.
    void configDatas();
    // Title, icon and colours of a privilege; an unknown one shows neither title nor icon.
    void configContentWithType(int type);
    void adaptDisplayMode(const DisplayModePtr& mode);
    // A tap: the delegate hears the privilege.
    void clicked();

    int introduceType() const { return m_type; }
    const QStringList& buttonTitles() const { return m_buttonTitles; }
    const QStringList& buttonIcons() const { return m_buttonIcons; }
    Label* titleLabel() const { return m_title; }
    ImageView* iconView() const { return m_icon; }

private:
    int m_type;
    QStringList m_buttonTitles;
    QStringList m_buttonIcons;
    DisplayModePtr m_displayMode;
    ImageView* m_icon;
    Label* m_title;
};

// The first row of the package chooser: the four privileges spread evenly across the screen.
class PLVMonthlyIntroduceCell : public PLVBuyBaseCell {
public:
    static constexpr double kCellHeight = 80;

    explicit PLVMonthlyIntroduceCell(DisplayModePtr displayMode);

    // The frame of the button at a position, on a screen of the given width: five equal gaps around four buttons.
    static QRectF buttonFrame(int position, double screenWidth);

    std::function<void(int type)> delegate;
    void adaptDisplayMode(const DisplayModePtr& mode);
    // What the buttons report: passed on to the delegate.
    void buttonClickedWithType(int type);

    // Marks the row as the membership's again and lays its buttons anew, in place of those it had.
    void updateCell();
    // One button for each privilege of `buttonTypes`, replacing any laid before.
    void configSubViews();
    // The button of a privilege at one of the row's positions, in place of the one that stood there; null for a
    // position that the row does not have.
    PLVMonthlyIntroduceButton* createSingleButtonWithType(int position, int type);

    // The privileges shown, from left to right.
    const QList<int>& buttonTypes() const { return m_buttonTypes; }
    // Their buttons, by position.
    const QList<PLVMonthlyIntroduceButton*>& buttons() const { return m_buttons; }

private:
    QList<int> m_buttonTypes;
    View* m_bgView;
    View* m_bottomLineView;
    QList<PLVMonthlyIntroduceButton*> m_buttons;
};

} // namespace pelio
