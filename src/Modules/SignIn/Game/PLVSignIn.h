#pragma once

#include "Modules/SignIn/Game/PLVCocosBoardContentView.h"
#include "Modules/SignIn/Game/PLVCocosFiveDaysView.h"
#include "Modules/SignIn/Game/PLVCocosSigninPopView.h"
#include "Modules/SignIn/Game/SignInDelegates.h"
#include "Modules/SignIn/Models/PLVSignInPlantModel.h"
#include "Platform/System/Clock.h"
#include "Platform/Ui/Scene/SceneNode.h"

namespace pelio {

class PLVAwardUI;
struct PLVAwardItemUIData;

// Where the month's bundle keeps the plant's stages and the landscape. Empty paths fall back to the app's own pictures.
struct SignInSceneImages {
    std::function<QString(qint64 level)> stage;
    std::function<QString()> background;
    // Whether two levels show the same picture; two levels without a picture are different stages.
    std::function<bool(qint64, qint64)> sameStage;
};

// The scene of the daily plant game: a landscape with the plant that grows with the month's waterings, the notice
// board, the watering (or pick) button, the magic water counter, the close, award and rule buttons and the five-day
// strip. It knows nothing of requests: every tap goes to its delegate, which refreshes it from the plant model.
class PLVSignIn : public scene::Scene, public PLVCocosDayDelegate, public PLVBoardContentViewProtocol {
public:
    PLVSignIn(const PLVSignInPlantModel& model, SignInSceneImages images);
    ~PLVSignIn() override;

    void setDelegate(SignInDelegate* delegate) { m_delegate = delegate; }
    SignInDelegate* delegate() const { return m_delegate; }
    // Escape goes back as the close buttons do: from the prize list to the game, and from the game out.
    bool keyPressed(Qt::Key key) override;

    // Brings every part of the scene up to the model; a rise to another stage plays the level-up.
    void refreshWithModel(const PLVSignInPlantModel* model);
    void refreshMagic(qint64 count);
    void refreshCalendar(const QList<CalendarDayPtr>& days, double currentTime);
    void refreshWateringButton(bool showPick, bool pickEnable, bool isWatering, qint64 life);
    void refreshSeedState(qint64 level);
    void levelUp(double from, double to, std::function<void()> completed);
    QString getSeedImagePathFromBundle(double level) const;
    QString getBackImagePathFromBundle() const;
    void initGetBtn();
    void removeGetBtn();
    qint64 curlevel() const { return m_curlevel; }

    // The notice board: one notice that can be tapped, or up to five tips that take turns every five seconds.
    void refreshBoard(const std::optional<PLVNoticeInfoModel>& notice);
    void startTimerEx();
    void stopTimerEx();
    void timeOutEx();
    void pressOperationBoardContent() override;
    bool isBoardRotating() const { return m_boardTimer.isActive(); }
    int curShowBoardIndex() const { return m_curShowBoardIndex; }
    const QList<PLVCocosBoardContentView*>& boardItems() const { return m_boardItems; }
    PLVCocosBoardContentView* operationBoard() const { return m_operationBoard; }

    // The can pours over the plant, the plant shakes and a heart rises; the completion runs when the can is done.
    void wateringAnimation(std::function<void()> completion);
    void showToast(const QString& text);
    // Tip bubbles; they stay until they hide themselves or the caller hides them. One shows at a time: a bubble asked
    // for while another is up waits for it to go, so that two never cover each other.
    PLVCocosSigninPopView* cocosPopViewMagicWater(const QString& tip, bool autoHide);
    PLVCocosSigninPopView* cocosPopViewSeedStateTip(const QString& tip, bool autoHide);
    PLVCocosSigninPopView* cocosPopViewWateringButton(const QString& tip, bool autoHide);
    PLVCocosSigninPopView* cocosPopCommonViewShow(QPointF point, const QString& tip, bool isUp, bool autoHide);
    PLVCocosSigninPopView* cocosPopViewSeedState(int wateringCount, int beanCount, bool autoHide);
    PLVCocosSigninPopView* cocosPopViewSeedState(int wateringCount, int beanCount, const QString& prize, bool autoHide);
    QPointF popPointOfMagicWater() const;
    QPointF popPointOfSeedState() const;
    QPointF popPointOfWateringButton() const;
    void presentBubble(PLVCocosSigninPopView* bubble);
    void showNextBubble();
    void initSleepSprite();

    // Opens the month's prizes over the scene.
    void showAwardUI(int today, const QList<PLVAwardItemUIData>& awards, SignInAwardDelegate* delegate,
                     qint64 signInDays);
    void refreshUIAwardUI(const QList<PLVAwardItemUIData>& awards);
    PLVAwardUI* awardUI() const { return m_awardui; }

    void clickCalendarDay(int day) override;

    // For those who look at the scene.
    scene::ButtonNode* seed() const { return m_seed; }
    scene::ButtonNode* wateringButton() const { return m_wateringbtn; }
    scene::ButtonNode* magicButton() const { return m_magicnumber; }
    scene::TextNode* magicText() const { return m_magicnumberText; }
    scene::ButtonNode* board() const { return m_board; }
    scene::ButtonNode* getButton() const { return m_getbtn; }
    scene::Node* toastNode() const { return m_toastNode; }
    PLVCocosFiveDaysView* fiveDaysView() const { return m_fiveDaysView; }
    int wateringCansShown() const;

private:
    void initUI();
    void initBackGround();
    void initGround();
    void initBottomGround();
    void initLeaf();
    void initSeed();
    void initWateringBtn();
    void initBoard();
    void initButtons();
    void initMagicNumber();
    void initGroundGrass();
    void initCalendar();
    void initBoardScrollViewEx();
    scene::ButtonNode* makePlant(const QImage& texture);
    void placePlant(scene::ButtonNode* plant);
    void addBreathInOutAction(scene::Node* plant);
    void finishLevelUp();
    void addShake();
    void addShowLover();
    void press(void (SignInDelegate::*operation)());
    void closeGame();
    double groundTop() const;
    bool isShort() const; // a view 480 points high
    double landscapeLift() const;
    double soilGrowth() const;

    SignInDelegate* m_delegate = nullptr;
    SignInSceneImages m_images;
    qint64 m_curlevel = 0;
    int m_curShowBoardIndex = 0;
    int m_maxScrollNumber = 0;
    double m_W;
    double m_H;

    QPointer<scene::Sprite> m_background;
    QPointer<scene::Sprite> m_ground;
    QPointer<scene::ButtonNode> m_seed;
    QPointer<scene::ButtonNode> m_board;
    QList<PLVCocosBoardContentView*> m_boardItems;
    PLVCocosBoardContentView* m_operationBoard = nullptr;
    Timer m_boardTimer;
    QPointer<scene::ButtonNode> m_magicnumber;
    QPointer<scene::TextNode> m_magicnumberText;
    QPointer<PLVCocosFiveDaysView> m_fiveDaysView;
    QPointer<scene::Node> m_toastNode;
    QList<QPointer<PLVCocosSigninPopView>> m_bubbles; // the one shown first, then those waiting
    // Goes before the scene's children do, and takes the calls of bubbles that go with them.
    QObject m_bubbleWatch;
    QPointer<scene::ButtonNode> m_wateringbtn;
    QPointer<scene::ButtonNode> m_getbtn;
    QPointer<scene::Sprite> m_z1;
    QPointer<scene::Sprite> m_z2;
    QPointer<PLVAwardUI> m_awardui;
    // The level-up under way: its new plant, not yet the scene's, and what ends it.
    QPointer<scene::ButtonNode> m_risingPlant;
    std::function<void()> m_finishLevelUp;
};

} // namespace pelio
