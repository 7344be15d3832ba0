#pragma once

#include "Handlers/BeanCouponsDeliverManager/BeanCouponsModels.h"
#include "Handlers/BeanCouponsDeliverManager/PLVBeanCouponsShowController.h"
#include "Handlers/OperationManager/PopUpChain.h"
#include "Shared/Ports/LaterFeatures.h"

#include <QJsonArray>
#include <QPointer>

#include <optional>

namespace pelio {

// Tells the reader about coupons: once per launch it asks which batches wait to be grabbed and which coupons were
// given, keeps the last delivery per user in a file, and as the last link of the pop-up chain drops a card on the
// shelf or the bookstore tab. A card shows only when the launch overlay has gone, the delivery has been loaded and the
// chain has handed over its turn; each tab shows at most one card per delivery. Main thread only.
class PLVBeanCouponsDeliverManager : public PopUpBaseController, public CouponDelivery {
public:
    static PLVBeanCouponsDeliverManager& sharedInstance();

    // CouponDelivery
    void getBeanCouponsDeliverList() override;
    void clickRootViewTab(RootTab tab) override { checkStateIsOk(tab); }
    void notifyCheckModelBegin(bool ready) override { PopUpBaseController::notifyCheckModelBegin(ready); }

    void checkStateIsOk() override;
    void checkStateIsOk(RootTab tab);
    void checkShowNotify(RootTab tab);

    // Replaces the delivery with the reply's first two entries: a grab part (type 1) and a given part (type 2).
    void parserJsonToObj(const QJsonArray& entries);
    void readFromPlist();
    // Into the user's cache file, or into the file at the path; only while there is a delivery.
    void writeToPlist();
    void writeToPlist(const QString& path);

    const std::optional<PLVBeanCouponsDeliverModel>& beanCouponsDeliverData() const { return m_beanCouponsDeliverData; }
    PLVBeanCouponsShowController* card() const { return m_beanCouponsDeliverVeiwController; }
    bool isGrabNetworking() const { return m_isGrabNetworking; }

private:
    PLVBeanCouponsDeliverManager();

    void lauchAnimationCompleted();
    void loadSettingCompleted();
    void logoutNotify() { m_isLoadedCompleted = false; }
    bool gateIsOpen() const { return m_isLauchAnimationCompleted && m_isLoadedCompleted && isPreconditionsOK(); }
    void loadShownFlags();

    void checkShowBeanCouponsForBookShelf();
    void checkShowBeanCouponsForBookStore();
    void showBookShelfGrabNotice();
    void showBookStoreGrabNotice();
    void showGivenNotice();
    void showGrabNotice(qint64 number, qint64 sum, const QList<qint64>& batchs, const std::optional<QString>& url);

    PLVBeanCouponsShowController* prepareCard();
    void hideCard();
    void grab(const QList<qint64>& batchs, qint64 amount);
    void grabReplied(std::optional<qint64> state, const std::optional<QJsonObject>& data, qint64 amount);
    void grabFailed();
    void loginClose();

    bool m_isLauchAnimationCompleted = false;
    bool m_isLoadedCompleted = false;
    QPointer<PLVBeanCouponsShowController> m_beanCouponsDeliverVeiwController;
    std::optional<PLVBeanCouponsDeliverModel> m_beanCouponsDeliverData;
    std::optional<PLVBeanCouponsGrabModel> m_beanCouponsGrabData;
    bool m_isGrabNetworking = false;
    bool m_isShowedBookShelf = false;
    bool m_isShowedBookStore = false;
};

} // namespace pelio
