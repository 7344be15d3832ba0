/*
 * Builds a settings row on demand: each subview is made at its first use, and `setElements` picks
 * by type which of them go into the background view and where the title sits. What a type changes
 * in the accessory, the alignment or the pop is not set back by a later call, which is why a cell
 * keeps to one type. The logout row also asks the user manager for its state and may start a timer
 * that recolours it.
 */
#include "Shared/Cells/PLVSettingsTableViewCommonCell.h"

#include "CommonLibs/User/PLVUserManager.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/StyledText.h"
#include "Shared/Badges/PLVFloatNewMarkView.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "Shared/Theme/PLVAppThemeManager.h"
#include "Shared/Theme/PLVGlobalParameterDefine.h"

namespace pelio {
namespace {

constexpr double kTitleFontSize = 16;
constexpr double kIconTitleLeft = 52;
constexpr double kPlainTitleLeft = 15;
constexpr double kAccessoryGap = 8;
constexpr double kLogoutAlpha = 0.8;
const QColor kLogoutAllowedColor{0xf3, 0x00, 0x34};
const QColor kLogoutLockedColor{0xaa, 0xaa, 0xaa};
// Texts sit in a band across the middle of the row. A label as tall as the row would reach, with the room it keeps
// for descenders, over the separator line at the row's foot, and once the row had been pressed the scene graph
// would draw the label's picture over that line.
constexpr double kTextBandHeight = 30;
// With a row of 48 and a band of 30 the top is 9.
constexpr double kTextBandTop = (PLVSettingsTableViewCommonCell::kRowHeight - kTextBandHeight) / 2;

} // namespace

PLVSettingsTableViewCommonCell::PLVSettingsTableViewCommonCell(const QRectF& frame) {
    setFrame(frame.isEmpty() ? QRectF(0, 0, screenWidth(), kRowHeight) : frame);
    setShouldPop(true);
    setAccessoryView(new ImageView(picture("more_cell_arrow")));
    setSelectionColor(Qt::transparent);
    setBackgroundColor(Qt::white);
    bgView()->setFrame(bounds());
    bgView()->setAutoresizing(Flexible::Size);
    contentView()->addSubview(bgView());
}

Label* PLVSettingsTableViewCommonCell::titleLabel() {
    if (!m_titleLabel) {
        // On a screen 375 wide the title is 298 wide and ends at 350, 25 short of the edge. `setX`
        // keeps that width, so a title moved to 15 ends at 313.
        m_titleLabel =
            new Label(QRectF(kIconTitleLeft, kTextBandTop, screenWidth() - 25 - 15 - 22 - 15, kTextBandHeight), {},
                      appFont(kTitleFontSize), themeColor("CommonTitleTextColor1"));
        m_titleLabel->setName("cell.title");
    }
    return m_titleLabel;
}

Label* PLVSettingsTableViewCommonCell::cacheLabel() {
    if (!m_cacheLabel) {
        // The right edge stays 35 short of the screen's edge at any width: 100 + 375 - 135 = 340
        // on a screen of 375.
        m_cacheLabel = new Label(QRectF(100, kTextBandTop, screenWidth() - 135, kTextBandHeight), {}, appFont(14),
                                 themeColor("CommonTitleTextColor2"), Qt::AlignRight);
        m_cacheLabel->setName("cell.value");
    }
    return m_cacheLabel;
}

ImageView* PLVSettingsTableViewCommonCell::cacheImageView() {
    if (!m_cacheImageView)
        m_cacheImageView = new ImageView(QRectF(15, 13, 22, 22));
    return m_cacheImageView;
}

PLVPopSpringButton* PLVSettingsTableViewCommonCell::rechargeButton() {
    if (!m_rechargeButton) {
        m_rechargeButton = new PLVPopSpringButton(QRectF(screenWidth() - 54 - 15, 11, 54, 26));
        m_rechargeButton->setName("cell.recharge");
        m_rechargeButton->setBackgroundColor(themeColor("AppCommonThemeColor"));
        m_rechargeButton->setCornerRadius(3);
        m_rechargeButton->setTitle(localized("StringMoreTabRecharge"));
        m_rechargeButton->setFont(appFont(12));
        m_rechargeButton->onClick([] { kRechargeAction.post(); });
    }
    return m_rechargeButton;
}

void PLVSettingsTableViewCommonCell::setElements(const QVariantMap& elements, SettingsCellType type) {
    View* back = bgView();
    // A view that is already in place is left alone, so filling the row again with the same type
    // changes the contents but not the stacking.
    const auto putIn = [back](View* view) {
        if (view->superview() != back)
            back->addSubview(view);
    };
    const auto fillTitle = [&] { titleLabel()->setText(elements.value(kTitleKey).toString()); };
    const auto fillIcon = [&] { cacheImageView()->setImage(picture(elements.value(kIconKey).toString())); };
    const auto fillValue = [&] { cacheLabel()->setText(elements.value(kValueKey).toString()); };

    switch (type) {
    case SettingsCellType::TitleValue:
        putIn(titleLabel());
        putIn(cacheLabel());
        titleLabel()->setX(kPlainTitleLeft);
        fillTitle();
        fillValue();
        break;
    case SettingsCellType::Title:
        putIn(titleLabel());
        titleLabel()->setFrame(kPlainTitleLeft, kTextBandTop, screenWidth(), kTextBandHeight);
        // From here on `layoutSubviews` looks after the width: the frame above runs 15 past the
        // screen's edge and is cut back only where an accessory stands.
        m_titleSpansRow = true;
        fillTitle();
        break;
    case SettingsCellType::WalletTitle:
    case SettingsCellType::WalletTitleToo:
        putIn(titleLabel());
        putIn(cacheImageView());
        putIn(rechargeButton());
        titleLabel()->setX(kIconTitleLeft);
        fillTitle();
        fillIcon();
        // With the pop off, `play` returns at once and the row keeps its size under the finger;
        // the recharge button has a click handler of its own.
        setShouldPop(false);
        setAccessoryView(nullptr);
        break;
    case SettingsCellType::Logout:
        putIn(titleLabel());
        // Centred on the row as the table shows it, whatever frame the cell was made with.
        titleLabel()->setFrame(0, kTextBandTop, screenWidth(), kTextBandHeight);
        titleLabel()->setAlignment(Qt::AlignHCenter);
        titleLabel()->setText(localized("StringSettingExit"));
        setAccessoryView(nullptr);
        setUpLogoutRow();
        break;
    case SettingsCellType::IconTitleValue:
        putIn(cacheImageView());
        putIn(titleLabel());
        putIn(cacheLabel());
        titleLabel()->setX(kIconTitleLeft);
        fillIcon();
        fillTitle();
        fillValue();
        break;
    // This takes IconTitle and also a number without a name in the enum, such as 6.
    default:
        putIn(titleLabel());
        putIn(cacheImageView());
        titleLabel()->setX(kIconTitleLeft);
        fillTitle();
        fillIcon();
        break;
    }
    setNeedsLayout();
}

// Only the looks are set here. Nothing in this method stops taps on a locked row, so the code that
// handles the tap has to ask the user manager itself.
void PLVSettingsTableViewCommonCell::setUpLogoutRow() {
    const PLVUserManager& users = PLVUserManager::sharedInstance();
    if (users.isAllowLogout()) {
        showLogoutAllowed(true);
        setSelectionColor(QColor(0xd9, 0xd9, 0xd9));
        return;
    }
    showLogoutAllowed(false);
    // The row stays without a pressed look until it is built again; only its colour says that it works now.
    m_logoutUnlock = after(users.leftTimeFromLastLoginChanged(), this, [this] { showLogoutAllowed(true); });
}

void PLVSettingsTableViewCommonCell::showLogoutAllowed(bool allowed) {
    QColor color = allowed ? kLogoutAllowedColor : kLogoutLockedColor;
    color.setAlphaF(kLogoutAlpha);
    titleLabel()->setTextColor(color);
}

void PLVSettingsTableViewCommonCell::setShowNewGuide(bool show) {
    if (!show)
        return hideFloatNewMark(this);
    // The title must have been filled and placed before, as its text and x are read here. A text
    // measuring 63.2 at x 52 puts the mark at 64 + 52 + 2 = 118. This counts on a title that
    // starts at its label's left edge.
    const double titleWidth = std::ceil(textSize(titleLabel()->text(), appFont(kTitleFontSize)).width());
    showFloatNewMark(this, FloatNewMark::Dot, QPointF(titleWidth + titleLabel()->x() + 2, 8));
}

void PLVSettingsTableViewCommonCell::layoutSubviews() {
    PLVTableViewCommonCell::layoutSubviews();
    // A switch or a state text at the right must not be written over.
    if (m_titleSpansRow && accessoryView() && m_titleLabel) {
        // With the accessory at 300 and the title at 15 the limit is 277. The width is worked out
        // from the screen's each time, so the title grows again when the accessory moves right; an
        // accessory left of the title gives 0, not a negative width.
        const double limit = accessoryView()->x() - kAccessoryGap - m_titleLabel->x();
        m_titleLabel->setWidth(std::min(screenWidth(), std::max(0.0, limit)));
    }
}

} // namespace pelio
