#pragma once

#include "Handlers/OperationManager/PLVOperationModel.h"
#include "Handlers/OperationManager/PopUpChain.h"
#include "Platform/System/Notification.h"

#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QVariantMap>

#include <optional>

namespace pelio {

// Posted once per launch when the operations are sorted into their positions (fresh or from the cache); the failure
// when the data holds no operations that can be read. Neither comes when there is neither a reply nor a cache.
inline constexpr Notification<> kUpdateOperationSuccessNotification{"UpdateOperationSuccessNotification"};
inline constexpr Notification<> kUpdateOperationFailureNotification{"UpdateOperationFailureNotification"};

// Holds the server's operation positions for the shelf, the recharge screens and the pop notices, keeps the last good
// reply on disk, and opens operation links. Also the first link of the pop-up chain. Main thread only.
class PLVOperationManager : public PopUpBaseController {
public:
    // The app-settings key of the pops each notice has left.
    static constexpr const char* kOperationPopNotice = "OperationPopNotice";
    // The confirm caption when a notice has none, and the cancel caption.
    static constexpr const char* kDefaultSureText = "StringConfirm";
    static constexpr const char* kCancelText = "StringCancle";

    static PLVOperationManager& sharedInstance();

    // Fetches and publishes the operations; falls back to the cached copy. Returns at once.
    void updateOperation();

    // The positions. A position keeps what it held when newer data has nothing valid for it.
    const std::optional<PLVNoticeModel>& normalNotice() const { return m_normalNotice; }     // shelf bar, "2"
    const std::optional<PLVNoticeModel>& rechargeNotice() const { return m_rechargeNotice; } // recharge bar, "5"
    const QList<PLVNoticeModel>& popNotices() const { return m_popNotices; }
    const std::optional<PLVBannerModel>& topBanner() const { return m_topBanner; }       // "1_1"
    const std::optional<PLVBannerModel>& giftModel() const { return m_giftModel; }       // "1_2"
    const std::optional<PLVBannerModel>& bottomBanner() const { return m_bottomBanner; } // "1_3"
    const std::optional<PLVOperationModel>& operationModel() const { return m_operationModel; }
    // The reply's data last handled, fresh or from the cache; none after a cache that could not be read.
    const std::optional<QJsonObject>& operationsDict() const { return m_operationsDict; }

    // The pop-up chain's step for the tab on screen: shows at most one pop notice, on a later turn of the main loop,
    // or hands over to the next link.
    void checkStateIsOk() override;
    // Hands over to the next link at once; the shelf calls it when there is no pop notice.
    void finishPopNotice(bool shown = false);
    // The pop notice that may pop on that tab now, if any.
    std::optional<PLVNoticeModel> popNoticeShouldShowInPosition(OperationPosition position) const;
    void showPopNotice(OperationPosition position);

    // Opens a web page ("http://", "https://") or runs an app link ("vadavizudid://"); anything else, and leaving
    // the page, hands over to the next link of the chain. An empty title gives the page its standard title.
    void jumpToURL(const QString& title, const QString& urlString);
    // Opens a banner's target: a link, or the cover of the book whose id it holds.
    void jump(BannerJumpType jumpType, const QString& jumpUrl);
    // The app link that opens a book's cover; empty for an empty id.
    static QString bookCoverLink(const QString& bookId);

private:
    PLVOperationManager() = default;

    std::optional<QJsonObject> loadLocalOperation();
    void publishFromCache();
    void handleOperationWithDict(const QJsonObject& dict);
    void handleOperationModel(const PLVOperationModel& model);
    void handPopNoticeTimes(const QList<PLVNoticeModel>& notices);
    QVariantMap loadOpertaionPopNoticeSettingDict() const;
    void countPop(const PLVNoticeModel& notice);

    std::optional<PLVNoticeModel> m_normalNotice;
    std::optional<PLVNoticeModel> m_rechargeNotice;
    QList<PLVNoticeModel> m_popNotices;
    std::optional<PLVBannerModel> m_topBanner;
    std::optional<PLVBannerModel> m_bottomBanner;
    std::optional<PLVBannerModel> m_giftModel;
    std::optional<PLVOperationModel> m_operationModel;
    std::optional<QJsonObject> m_operationsDict;
    QVariantMap m_popNoticeCounts;
    QSet<QString> m_shownThisRun;
};

} // namespace pelio
