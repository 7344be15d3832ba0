#pragma once

#include "Modules/Purchase/PurchasePanels.h"
#include "Modules/SignIn/Game/PLVAwardUI.h"
#include "Modules/SignIn/Game/PLVSignIn.h"
#include "Modules/SignIn/Game/PLVSignInLoading.h"
#include "Modules/SignIn/Manager/PLVSignInPlantManager.h"
#include "Modules/SignIn/Manager/PLVSignInTipStatusManager.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace pelio {

class PLVCocosSigninPopView;
class ViewController;
struct PLVRechargeMethodModel;

// The actions under way, so that a second tap of the same kind waits for the first.
enum class PLVSignInActionMask { seedIng = 1, waterIng = 2, pickIng = 4, magicWaterIng = 8 };

// The owner of the daily game, for the life of the process: it shows the loading scene while the month's pictures
// arrive and then the game, answers every tap of the scenes, keeps the game in step with the server and closes it all
// again. It is a plain object; the scenes run on the shared scene director, which it pushes on the main navigation.
class PLVSignInViewController : public QObject,
                                public SignInDelegate,
                                public SignInLoadingDelegate,
                                public SignInAwardDelegate,
                                public PLVRechargeInvokeViewControllerDelegate {
public:
    static PLVSignInViewController& sharedInstance();

    // Shows the game, or the loading scene until the month's bundle is there. The completion hears once whether the
    // game came on screen.
    void showSignInView(std::function<void(bool shown)> completion = {});

    // Onto the main navigation, animated.
    void showViewControllerByPush(ViewController* controller);
    void hideViewControllerByPop();
    // Turns the app's own sign-in switch on.
    void enableSignInButton();

    PLVSignIn* signIn() const { return m_signIn; }
    PLVSignInLoading* signInLoading() const { return m_signInLoading; }
    // Made on first use, from the user's stored counters; closing the game lets it go.
    PLVSignInPlantManager& signInPlantManager() const;
    PLVSignInPlantModel& plantModel() const { return signInPlantManager().getSignInPlantModel(); }
    // Made on first use and kept while the process lives, also when the game closes.
    PLVSignInTipStatusManager& signInTipStatusManager() const;
    bool isDoing(PLVSignInActionMask action) const { return m_doingActionMask & int(action); }

    // SignInLoadingDelegate
    void closeLoading() override;
    // SignInDelegate
    void rule() override;
    void award() override;
    void close() override;
    void magic() override;
    void pick() override;
    void water() override;
    void notice() override;
    void showCalendarDay(int day) override;
    // SignInAwardDelegate
    void share(const QImage& image, const QString& url) override;
    void join(const QString& url) override;
    void detail(const QString& url) override;
    void take() override;

    // Page state: the completion hears whether a reply with state 200 was applied.
    void beansInfo(std::function<void(bool)> completion);
    void reloadPageState() { beansInfo({}); }
    void refreshPickState(bool fromPageState);
    void showSceneToast(const QString& key);
    void showSceneText(const QString& text);
    QList<PLVAwardItemUIData> getAwardUIDataList() const;
    static int translateIntToPLVAwardType(int prizeType);

    // Watering and re-watering.
    void watering();
    void wateringMiss(bool force);
    // Picking without the month-end checks.
    void pickFruit(bool lastSeed);
    // The offer of more magic water leads here.
    void gotoRecharge();
    void rechargeResult(PLVRechargeResult result) override;

    PLVCocosSigninPopView* waterGuide() const { return m_waterGuide; }

private:
    PLVSignInViewController();

    // Entry and scenes
    void startScene(bool withLoading, std::function<void(bool)> completion);
    void buildGame();
    void loadAwardList();
    void pushDirector();
    void downloadProgress(double fraction);
    void downloadSuccess();
    void downloadFailure();
    void refreshScene();
    void setDoing(PLVSignInActionMask action);
    void releaseLater(PLVSignInActionMask action);

    // Page state and tips
    void handlePageStateReply(const std::optional<QJsonObject>& reply, std::function<void(bool)> completion);
    bool isWaterGuidePending() const;
    void showPageStateTips();
    void showFirstWaterTip();
    void showEndMonthWaterTip();
    void checkLastMonthFruit();
    void showNewVersionCanPickNotice();
    void showNoSeedLongTimeAlert();
    void sortPrizes();
    void refreshAwardRows();

    // Watering
    void handleWateringReply(const std::optional<QJsonObject>& reply);
    void handleWateringMissReply(const std::optional<QJsonObject>& reply);
    void wateringAnimationEnded();
    void wateringMissAnimationEnded();
    void showWaterMissMoreThanFiveTimesAlert();
    void showWaterMissError();
    void showNoWaterTip();

    // Picking
    void showGiftPopUp(const PrizeEntityPtr& prize);
    void checkPickPrizeAlert();
    void pickNow();
    void handlePickReply(const std::optional<QJsonObject>& reply, bool lastSeed);

    // Recharge
    void handleRechargeMethods(const std::optional<PLVRechargeMethodModel>& model);
    void openRechargeWithMethodModel(const PLVRechargeMethodModel& model);

    mutable std::shared_ptr<PLVSignInPlantManager> m_signInPlantManager;
    mutable std::unique_ptr<PLVSignInTipStatusManager> m_signInTipStatusManager;
    QPointer<PLVSignIn> m_signIn;
    QPointer<PLVSignInLoading> m_signInLoading;
    std::function<void(bool)> m_showCompleteBlock;
    QPointer<PLVCocosSigninPopView> m_waterGuide;
    qint64 m_doingActionMask = 0;
    bool m_hasSupplementaryWaterShowCalendar = false;
    // Last month's fruit is picked by itself at most once a visit.
    bool m_pickedLastMonthThisVisit = false;
    QString m_lastMonthUser;
};

} // namespace pelio
