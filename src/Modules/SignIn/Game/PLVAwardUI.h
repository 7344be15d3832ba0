#pragma once

#include "Modules/SignIn/Game/SignInDelegates.h"
#include "Modules/SignIn/Models/PLVCalendarInfoModel.h"
#include "Platform/Ui/Scene/SceneNode.h"

namespace pelio {

namespace scene {
class ScrollingNode;
}

// One row of the award page, as the sign-in controller fills it.
struct PLVAwardItemUIData {
    enum AwardType { Other = 0, Beans = 1, Coupon = 2, Nutrient = 3, Activity = 5, BigAward = 6 };
    enum State { Nothing = 0, Received = 1, Waiting = 2 };

    int awardType = Other;
    QString awardName;
    QString awardDate;
    int state = Nothing;
    PLVPrizeInfoModel awardIndex;
    PLVWardListEntity awardEntity;
};

// Where a prize's own picture is kept once downloaded: the upper-case MD5 of its address in the sign-in extra folder.
QString signInPrizeImagePath(const QString& imageUrl);

// The action that the page offers for a card.
enum class AwardAction { None = 0, Take = 1, TakeDisabled = 2, Share = 3, Join = 4, Detail = 5 };

// One card of the carousel: the prize's picture, its name and a line on its state.
class PLVAwardItem : public scene::ColorNode {
public:
    static constexpr double kWidth = 144;
    static constexpr double kHeight = 180;

    PLVAwardItem(const PLVAwardItemUIData& data, std::function<void(PLVAwardItem*)> pressed);

    const PLVAwardItemUIData& itemData() const { return m_data; }
    scene::TextNode* timeLabel() const { return m_timeLabel; }
    scene::Sprite* awardImage() const { return m_awardImage; }
    scene::Node* hadTakeStamp() const { return m_hadTake; }
    scene::Node* waitTakeStamp() const { return m_waitTake; }
    scene::ButtonNode* background() const { return m_background; }

    static QString getAwardImageName(int awardType);
    static QString getNoticeText(qint64 diffDay, int prizeType, bool datePrize, const QString& condition,
                                 qint64 realCondition);
    static AwardAction getBtnType(qint64 diffDay, int prizeType, int gainType);
    static bool isActiveAward(int type) { return type == 5; }
    static bool isNormalAward(int type) { return type >= 1 && type <= 3; }
    static bool isBigAward(int type) { return type == 6; }
    static bool isOtherAward(int type) { return !isActiveAward(type) && !isNormalAward(type) && !isBigAward(type); }

private:
    void setAwardImage(const QImage& image, double scale);

    PLVAwardItemUIData m_data;
    scene::ButtonNode* m_background;
    QPointer<scene::Sprite> m_awardImage;
    scene::Node* m_hadTake;
    scene::Node* m_waitTake;
    scene::TextNode* m_nameLabel;
    scene::TextNode* m_timeLabel;
};

// The month's prizes over the game: a carousel of cards with the one in the middle offered by a button under it (take,
// share, join or details), and the signed-in days above. It covers the scene and takes every touch on it.
class PLVAwardUI : public scene::ButtonNode {
public:
    static constexpr int kZ = 200;

    PLVAwardUI(QSizeF size, SignInAwardDelegate* delegate, qint64 signInDays, int today,
               const QList<PLVAwardItemUIData>& awards);

    void setAwardDatas(const QList<PLVAwardItemUIData>& awards) { m_awardDatas = awards; }
    void refreshUI_contentview();
    void scrollToNearestAward();
    void updateCurLocationState();
    // The card in the middle: the one whose page the scroll position is in, or none past the last.
    PLVAwardItem* getCurAwardItem() const;
    int getItmeIndex(double x) const;
    QString shareUrlString() const;

    const QList<PLVAwardItem*>& cards() const { return m_cards; }
    scene::ScrollingNode* scroller() const { return m_scroller; }
    scene::ButtonNode* actionButton(AwardAction action) const;
    scene::TextNode* dayLabel() const { return m_dayLabel; }
    scene::TextNode* captionLabel() const { return m_captionLabel; }

private:
    double scrollPosition() const; // how far the cards have moved left, in points
    void pressItem(PLVAwardItem* item);
    void pressShare();
    void pressTake();
    void pressJoin();
    void pressDetail();

    SignInAwardDelegate* m_delegate;
    qint64 m_signInDays;
    int m_today;
    QList<PLVAwardItemUIData> m_awardDatas;
    scene::Sprite* m_background;
    scene::ScrollingNode* m_scroller;
    scene::ButtonNode* m_shareBtn;
    scene::ButtonNode* m_takeBtn;
    scene::ButtonNode* m_joinBtn;
    scene::ButtonNode* m_detailBtn;
    scene::TextNode* m_captionLabel;
    scene::TextNode* m_dayLabel;
    QList<PLVAwardItem*> m_cards;
    double m_lastContentOffset = 0; // where the last deceleration began
    int m_scrollDirection = 0;      // -1 when the last settled scroll did not go back, else 1
};

} // namespace pelio
