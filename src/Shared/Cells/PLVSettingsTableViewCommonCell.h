#pragma once

#include "Platform/System/Clock.h"
#include "Platform/System/Notification.h"
#include "Shared/Cells/PLVTableViewCommonCell.h"

#include <QVariantMap>

namespace pelio {

class PLVPopSpringButton;

// The wallet row's recharge button was tapped.
inline constexpr Notification<> kRechargeAction{"PLVNSNotificationRechargeAction"};

// What a row shows, and where its title sits.
enum class SettingsCellType {
    IconTitle = 0,
    TitleValue = 1,
    Title = 2,
    WalletTitle = 3,
    Logout = 4,
    WalletTitleToo = 5,
    IconTitleValue = 7,
};

// The row of the mine tab, the settings and the account page: filled once, by one call. A cell serves one type for its
// life; the mine tab keeps one reuse kind per type.
class PLVSettingsTableViewCommonCell : public PLVTableViewCommonCell {
public:
    static constexpr double kRowHeight = 48;
    // The keys of the elements. All values are texts.
    static inline const QString kTitleKey = QStringLiteral("PLVSetCell_TitleLabel_Key");
    static inline const QString kIconKey = QStringLiteral("PLVSetCell_Icon_Key");
    static inline const QString kValueKey = QStringLiteral("PLVSetCell_CacheLabel_Key");

    // As wide as the screen, with the arrow at the right.
    explicit PLVSettingsTableViewCommonCell(const QRectF& frame = {});

    // A missing key leaves an empty text or no picture. The logout row reads nothing from the elements.
    void setElements(const QVariantMap& elements, SettingsCellType type);
    // The small red mark just after the title's last character.
    void setShowNewGuide(bool show);

    Label* titleLabel();
    Label* cacheLabel();
    ImageView* cacheImageView();
    PLVPopSpringButton* rechargeButton();

protected:
    void layoutSubviews() override;

private:
    void setUpLogoutRow();
    void showLogoutAllowed(bool allowed);

    Label* m_titleLabel = nullptr;
    Label* m_cacheLabel = nullptr;
    ImageView* m_cacheImageView = nullptr;
    PLVPopSpringButton* m_rechargeButton = nullptr;
    // The full width that the title may take before an accessory is in the way.
    bool m_titleSpansRow = false;
    Timer m_logoutUnlock;
};

} // namespace pelio
