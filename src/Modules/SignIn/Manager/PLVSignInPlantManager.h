#pragma once

#include "Modules/SignIn/Models/PLVSignInPlantModel.h"
#include "Modules/SignIn/Requests/SignInRequests.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace pelio {

// Keeps the user's sign-in month and the month's prize list, wraps the game's requests, and answers its rules. The
// sign-in controller owns it and makes a fresh one, from the user's stored counters, after the game is closed; a
// request still under way keeps its manager alive until it has answered. The rules read the server's time, never the
// device's; before a page has brought it, every date rule answers no.
class PLVSignInPlantManager : public std::enable_shared_from_this<PLVSignInPlantManager> {
public:
    // A reply envelope {"state", "message", "data"}, or nothing when the request failed.
    using ReplyCompletion = std::function<void(const std::optional<QJsonObject>& reply)>;

    PLVSignInPlantManager();

    PLVSignInPlantModel& getSignInPlantModel() { return *m_plant; }
    // Nothing until a prize list has been loaded.
    const PLVAwardListModel* getAwardListModel() const { return m_awardList.get(); }

    // Completions run on the main thread unless their owner has gone; the model is brought up to date either way.
    void getAwardList(const QObject* owner, std::function<void(bool)> completion);
    void getBeanInfoWithCompletion(const QObject* owner, ReplyCompletion completion);
    void signIn(PLVSignInMode mode, const QObject* owner, ReplyCompletion completion);
    // This month's seed, or last month's.
    void pickFruit(bool lastSeed, const QObject* owner, ReplyCompletion completion);

    // Orders the calendar's prizes by the day they fall on.
    void sortedCalendarPrizeInfoList();

    bool isMonthEnd() const;
    bool isMonthEnd(const QDateTime& date) const;
    bool isAllWater() const;
    bool hasMonthEndPrize() const;
    bool hasAddUpPrize() const { return m_plant->seedIsRipe; }
    bool couldWateringMissForGiftBag() const;
    bool couldWateringMissForGift() const;
    bool isShowPickTip() const;

    // Where a prize picture is kept: the lower-case hexadecimal MD5 of its address, in the sign-in extras directory.
    // The award page looks for it there too.
    static QString prizeImagePath(const QString& imageUrl);

private:
    void pageStateReply(const std::optional<QJsonObject>& reply);
    void storePrizeImages(const PLVAwardListModel& list);
    bool hasServerTime() const { return m_plant->today.isValid(); }
    int today() const;
    int monthLength() const;

    std::unique_ptr<PLVSignInPlantModel> m_plant;
    std::shared_ptr<PLVAwardListModel> m_awardList;
};

} // namespace pelio
