#include "App/Developer/PLVCustomViewController.h"

#include "App/Developer/PLVOpenBookViewController.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "Modules/BookStore/Prefer/PLVPreferSelectManager.h"
#include "Modules/Purchase/PLVBatchBuyModel.h"
#include "Modules/Purchase/PLVPurchaseManager.h"
#include "Modules/SignIn/Manager/PLVSignInResourceManager.h"
#include "Modules/WebPage/PLVPublicWebViewController.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/Gestures.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/NavigationController.h"
#include "Shared/Navigator.h"
#include "Shared/Refresh/PLVRefreshAnimationView.h"
#include "Shared/Toast/PLVToastManager.h"

#include <QJsonDocument>

namespace pelio {
namespace {

constexpr double kButtonX = 50;
constexpr QSizeF kButtonSize{100, 30};
constexpr double kTitleMinimumScale = 0.75;
constexpr QSizeF kPopViewSize{130, 150};
// The spring of the scale demo: it overshoots and rings a few times before it rests.
constexpr Spring kDemoSpring{.mass = 1, .stiffness = 100, .damping = 5};
constexpr double kDemoStartScale = 0.1;

const char* const kCustomerServicePath =
    "/self_service/wap/index?instance=client&acct_param_str=xwsfhyvyxoitbffxenvxpeylvqscieylttdm&pf=145";

// Free test data in the shape of a batch offer: four batches, a recommended and a free one, and five coupons.
const char* const kTestOffer = R"({"state": 200, "data": {
    "bookId": "300", "bookName": "测试书", "beanId": "0",
    "batchInfo": {
        "chapterId": "3004", "chapterName": "第四章", "chapterPrice": 5,
        "info": [
            {"discount": 100, "orgPrice": 50, "curPrice": 50, "beanId": 0, "chapterCount": 10, "type": 2},
            {"discount": 90, "orgPrice": 150, "curPrice": 135, "beanId": 0, "chapterCount": 30, "type": 2},
            {"discount": 80, "orgPrice": 250, "curPrice": 200, "beanId": 0, "chapterCount": 50, "type": 2},
            {"discount": 70, "orgPrice": 500, "curPrice": 350, "beanId": 0, "chapterCount": 100, "type": 2}
        ],
        "matchInfo": {"discount": 100, "orgPrice": 20, "curPrice": 20, "beanId": 0, "chapterCount": 4, "type": 2},
        "freeInfo": {"discount": 100, "orgPrice": 0, "curPrice": 0, "beanId": 0, "chapterCount": 1, "type": 2}
    },
    "userInfo": {"balance": 88.8},
    "beanInfo": [
        {"beanId": 11, "beanPrice": 1, "beanExpiredTime": 1893456000},
        {"beanId": 12, "beanPrice": 2, "beanExpiredTime": 1893456000},
        {"beanId": 13, "beanPrice": 5, "beanExpiredTime": 1893456000},
        {"beanId": 14, "beanPrice": 10, "beanExpiredTime": 1893456000},
        {"beanId": 15, "beanPrice": 20, "beanExpiredTime": 1893456000}
    ]
}})";

} // namespace

BatchBuyPtr PLVCustomViewController::loadJson() {
    const QJsonObject reply = QJsonDocument::fromJson(kTestOffer).object();
    return PLVBatchBuyModel::fromJson(reply["data"].toObject());
}

void PLVCustomViewController::viewDidLoad() {
    PLVUIViewController::viewDidLoad();
    view()->setBackgroundColor(Qt::gray);

    const struct {
        double y;
        const char* titleKey;
        void (PLVCustomViewController::*action)();
    } buttons[] = {
        {50, "StringDeveloperOpenBook", &PLVCustomViewController::button1Method},
        {100, "StringDeveloperTurnPage", &PLVCustomViewController::button2Method},
        {150, "StringDeveloperPresetBooks", nullptr},
        {200, "StringDeveloperProductFeed", nullptr},
        {250, "StringDeveloperRichLabel", &PLVCustomViewController::button5Method},
        {300, "StringDeveloperServiceTest", &PLVCustomViewController::button6Method},
        {350, "StringDeveloperServiceOnline", &PLVCustomViewController::button7Method},
        {400, "StringDeveloperGenres", nullptr},
        {450, "StringDeveloperBack", &PLVCustomViewController::backMethod},
    };
    int number = 1;
    for (const auto& [y, titleKey, action] : buttons) {
        auto* button = view()->add<Button>(QRectF(QPointF(kButtonX, y), kButtonSize));
        button->setName(QStringLiteral("developer.button.%1").arg(number++));
        button->setBackgroundColor(Qt::yellow);
        button->setTitle(localized(titleKey));
        button->setTitleColor(Qt::black);
        button->setFont(appFont(12));
        // The longest title is wider than its button at full size.
        button->titleLabel()->setMinimumScale(kTitleMinimumScale);
        button->onClick([this, action = action] {
            if (action)
                (this->*action)();
        });
    }

    m_testLabel = view()->add<Label>(QRectF(50, 420, 100, 30));
    m_refreshAnimationView = view()->add<PLVRefreshAnimationView>(QRectF(70, 350, 16, 12));
    view()->addGesture<PanGesture>([](PanGesture&) {});
}

PLVPurchaseManager& PLVCustomViewController::purchaseManager() {
    if (!m_purchaseManager) {
        m_purchaseManager = new PLVPurchaseManager(this);
        m_purchaseManager->setTargetController(this);
        const BatchBuyPtr offer = loadJson();
        m_purchaseManager->configureForChapter(offer->batchInfo->chapterId.toLongLong(), offer->bookId, {}, 0);
        m_purchaseManager->updateBatchModelForCurrentChapter(offer, BatchIndex::kNoneChosen);
    }
    return *m_purchaseManager;
}

void PLVCustomViewController::button1Method() {
    if (NavigationController* navigation = navigationController())
        navigation->pushViewController(new PLVOpenBookViewController, true);
}

// Looks up the smallest background of the sign-in game's bundle in use, to try the lookup by hand.
void PLVCustomViewController::button2Method() {
    PLVSignInResourceManager::sharedInstance().backgroundImageWithType(1);
}

void PLVCustomViewController::button5Method() {
    if (m_popView)
        m_popView->discard();
    m_popView = view()->add<View>(QRectF(QPointF(0, 0), kPopViewSize));
    m_popView->setName("developer.spring");
    m_popView->setBackgroundColor(Qt::red);
    m_popView->setAnchorPoint({0, 0});
    m_popView->setPosition({0, 0});
    m_popView->addAnimation("animShow", {.property = Property::Scale,
                                         .from = QSizeF(kDemoStartScale, kDemoStartScale),
                                         .to = QSizeF(1, 1),
                                         .spring = kDemoSpring});
}

void PLVCustomViewController::button6Method() {
    // The test server has no address unless the build names one.
    const QString host = appConfig("customerServiceTestHost");
    if (host.isEmpty())
        return PLVToastManager::showNoticeToastWithName("StringFeatureNotAvailable", PLVToastMark::Error);
    auto* page = new PLVPublicWebViewController(localized("StringMoreTabFeedback"), host + kCustomerServicePath, {},
                                                WebViewOption::History);
    page->setAddShareUrlMode(AddShareUrlMode::AccountPages);
    if (NavigationController* navigation = port<Navigator>().mainNavViewController())
        navigation->pushViewController(page);
    else
        page->deleteLater();
}

void PLVCustomViewController::button7Method() {
    PLVPreferSelectManager::sharedInstance().addRemotePresentBookWithCids("51", [](bool, QJsonArray) {});
}

void PLVCustomViewController::backMethod() {
    if (NavigationController* navigation = navigationController())
        navigation->popViewController(true);
}

void PLVCustomViewController::batchSelectResult(int, qint64) {}

void PLVCustomViewController::beanCouponSelectResult(int, qint64) {}

void PLVCustomViewController::timeSelectResult(PLVTimeSelectResult result, qint64) {
    if (result == PLVTimeSelectResult::Done || result == PLVTimeSelectResult::Cancel)
        backMethod();
}

} // namespace pelio
