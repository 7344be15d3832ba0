/*
 * Gives the recharge screens the pieces they share: asking for the payment methods, turning a
 * chosen method into a channel, opening the partner page, and building the notice bar and the
 * balance body. The functions keep no state of their own; they read the shared managers and add
 * what they build to the view they are given. addBalanceBody() returns the amount label that
 * showBalanceAmount() later fills or covers with a retry row.
 */
#include "Modules/Recharge/Pages/RechargePageSupport.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Handlers/OperationManager/PLVNoticeView.h"
#include "Handlers/OperationManager/PLVOperationManager.h"
#include "Handlers/Social/Social.h"
#include "Modules/Payment/PLVRechargeListRequest.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Port.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/Pictures.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "Shared/Ports/LaterFeatures.h"
#include "Shared/Theme/PLVAppThemeManager.h"
#include "Shared/Toast/PLVToastManager.h"
#include "Shared/Views/PLVRetryView.h"

#include <QPointer>

namespace pelio::RechargePageSupport {

// The completion gets a model built from the reply, or nullopt when the request fails or the reply
// is missing or empty, so the caller has one thing to test. It sits behind a shared pointer
// because both blocks use it.
void fetchRechargeMethods(std::function<void(const std::optional<PLVRechargeMethodModel>&)> completion) {
    // The process owns the request, so that the completion runs even when the asking screen has gone; the caller
    // checks that itself.
    auto done = std::make_shared<decltype(completion)>(std::move(completion));
    auto request = std::make_shared<PLVRechargeListRequest>(PLVRechargeListRequest::kPath);
    request->startWithCompletionBlockWithSuccess(
        processOwner(),
        [done](PLVBaseRequest& answered) {
            const std::optional<QJsonObject> reply = answered.responseBusinessObject();
            if (!reply || reply->isEmpty())
                return (*done)(std::nullopt);
            (*done)(PLVRechargeMethodModel::initWithDict(*reply));
        },
        [done](PLVBaseRequest&) { (*done)(std::nullopt); });
}

// Returns null and adds nothing when there is no notice, so the caller must be ready to lay out
// its page without a bar.
PLVNoticeView* addRechargeNoticeBar(View* parent, double y) {
    const std::optional<PLVNoticeModel>& notice = PLVOperationManager::sharedInstance().rechargeNotice();
    if (!notice)
        return nullptr;
    auto* bar = parent->add<PLVNoticeView>(QRectF(0, y, parent->width(), PLVNoticeView::kHeight));
    bar->setName("recharge.notice.bar");
    bar->configView(*notice);
    return bar;
}

namespace {

// A choice on the recharge screens goes to the usage log first and then to the analytics service.
void reportChoice(const QString& click, int analyticsEvent) {
    reportClick(click, Stat::PageView_Recharge);
    reportEvent(analyticsEvent);
}

} // namespace

// An empty result means that no channel was chosen and the screen should stay as it is. When
// WeChat is missing, the toast and the log entry have already been made here; a method of type
// Other passes without either.
std::optional<PLVRechargeChannel> chooseChannel(const PLVRechargeMethodItemModel& item) {
    switch (item.modelID) {
    case PLVRechargeModelIDType::Tolvex:
        reportChoice(Stat::Click_Recharge_MethodSelect_Tolvex, 70015);
        return PLVRechargeChannel::Tolvex;
    case PLVRechargeModelIDType::WechatPay:
        if (!Social::isWeiXinInstalled()) {
            PLVToastManager::showNoticeToastWithName("StringThirdPartyPay_InstallWeixin", PLVToastMark::Error);
            reportChoice(Stat::Click_Recharge_MethodSelect_WechatPayNotInstall, 70014);
            return std::nullopt;
        }
        reportChoice(Stat::Click_Recharge_MethodSelect_WechatPay, 70013);
        return PLVRechargeChannel::WechatPay;
    case PLVRechargeModelIDType::Apple:
        reportChoice(Stat::Click_Recharge_MethodSelect_IAPPay, 70016);
        return PLVRechargeChannel::AppStore;
    case PLVRechargeModelIDType::Other:
        break;
    }
    return std::nullopt;
}

void openPartnerRecharge(ViewController* screen) {
    reportChoice(Stat::Click_Recharge_MethodSelect_Migu, 70017);
    // The partner page closes itself before it reports; a success then leaves the screen that opened it as well.
    port<RechargeScreens>().showPartnerRecharge([screen = QPointer(screen)](bool recharged) {
        // Refreshed before the checks, so the balance is fetched even after a cancelled top-up or
        // when the opening screen has gone.
        PLVUserManager::sharedInstance().wallet().getMIGuBalance();
        if (recharged && screen && screen->navigationController())
            screen->navigationController()->popViewController(false);
    });
}

// While the release flag is off, every request ends at the store: WechatPay goes in and AppStore
// comes out. With it on, the channel passes unchanged.
PLVRechargeChannel releasedChannel(PLVRechargeChannel channel) {
    return PLVAppInfoManager::sharedInstance().needReleaseToUse() ? channel : PLVRechargeChannel::AppStore;
}

// Each element is placed from the bottom of the one above. The icon spans 124 to 220, the amount
// 238.5 to 274.5, the caption 285.5 to 301.5 and the button 351.5 to 395.5, so a change of one
// height moves all that follows.
Label* addBalanceBody(View* page, const QString& iconName, const QString& amount, const QString& caption,
                      const QString& prefix, std::function<void()> recharge) {
    constexpr double kIconSide = 96;
    constexpr double kIconTop = 124;
    const double width = page->width();
    auto* icon =
        page->add<ImageView>(QRectF((width - kIconSide) * 0.5, kIconTop, kIconSide, kIconSide), picture(iconName));
    icon->setName(prefix + ".icon");

    auto* amountLabel =
        page->add<Label>(QRectF(0, icon->bottom() + 18.5, width, 36), amount, namedFont("FZXiaoBiaoSong-B05S", 36),
                         themeColor("CommonTitleTextColor1"), Qt::AlignHCenter);
    // showBalanceAmount() builds the retry row's name from this one, so two balance bodies on one
    // page need different prefixes.
    amountLabel->setName(prefix + ".amount");

    auto* captionLabel = page->add<Label>(QRectF(0, amountLabel->bottom() + 11, width, 16), caption, appFont(16),
                                          themeColor("CommonTitleTextColor1"), Qt::AlignHCenter);
    captionLabel->setName(prefix + ".caption");

    auto* button = page->add<PLVPopSpringButton>(QRectF(15, captionLabel->bottom() + 50, width - 30, 44));
    button->setName(prefix + ".recharge");
    button->setBackgroundColor(themeColor("AppCommonThemeColor", 1));
    button->setCornerRadius(6);
    button->setTitle(localized("StringMoreTabRecharge"));
    button->setTitleColor(Qt::white);
    button->setFont(appFont(18));
    button->onClick(std::move(recharge));
    return amountLabel;
}

// May be called repeatedly for the same label. A figure shows the amount and hides the retry row;
// no figure does the reverse, so one of the two is visible at a time.
void showBalanceAmount(Label* amount, const std::optional<QString>& figure,
                       std::function<void(std::function<void()> done)> retry) {
    constexpr double kRetryHeight = 20;
    View* page = amount->superview();
    PLVRetryView* row = nullptr;
    // The row is found again by its name among the amount's siblings, so a second failure reuses
    // it instead of laying another on top.
    for (View* view : page->subviews()) {
        if (auto* found = dynamic_cast<PLVRetryView*>(view);
            found && view->objectName() == amount->objectName() + ".retry")
            row = found;
    }
    if (figure)
        amount->setText(*figure);
    amount->setHidden(!figure);
    // The row is made at the first failure and keeps the `retry` passed then; one passed by a
    // later call is not connected.
    if (!figure && !row) {
        // Centred on the amount's height: for a label at 238.5 that is 36 high, the row of 20
        // starts at 246.5.
        row = page->add<PLVRetryView>(
            QRectF(0, amount->y() + (amount->height() - kRetryHeight) / 2, amount->width(), kRetryHeight),
            localized("StringMoreTabLoadFailed"));
        row->setName(amount->objectName() + ".retry");
        // The retry may finish after the page has closed, so the row is held weakly and its
        // animation is ended only if it still exists.
        QObject::connect(row, &PLVRetryView::retryClick, row, [row = QPointer(row), retry = std::move(retry)] {
            retry([row] {
                if (row)
                    row->refreshBalanceAnimationEnd();
            });
        });
    }
    if (row)
        row->setHidden(figure.has_value());
}

} // namespace pelio::RechargePageSupport
