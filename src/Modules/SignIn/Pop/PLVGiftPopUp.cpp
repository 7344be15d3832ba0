/*
 * Builds two cards that follow one another: the prize card, and the share card it opens with a
 * snapshot of itself. Each lays its content out from top to bottom, every part placed from the
 * bottom of the one before, so the order of the init calls matters. A share starts in shareTo,
 * which remembers the chosen service; the outcome comes back through the share signals or a
 * refused call, and clickPoints then reports it for the remembered service.
 */
#include "Modules/SignIn/Pop/PLVGiftPopUp.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "Handlers/Social/Social.h"
#include "Modules/SignIn/Game/SignInShareLink.h"
#include "Platform/System/Port.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Pictures.h"
#include "Shared/AppLinks.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {

namespace {

// Added to the top of the snapshot: a card at y 100 and 300 high is captured from y 67, 333 high.
constexpr double kIconAboveCard = 33;
constexpr double kShareButtonSide = 45;

} // namespace

// --- Prize ---

PLVGiftPopUp::PLVGiftPopUp(PrizeEntityPtr prize) : prizeModel(std::move(prize)) {
    if (prizeModel && prizeModel->comment.isNull())
        prizeModel->comment = QStringLiteral("");
}

bool PLVGiftPopUp::isActivity() const {
    // Both kinds get the same title, message and button. Without a prize the answer is false, so
    // callers that read the prize test for it first.
    return prizeModel && (prizeModel->prizeTypeEnum == PLVWardListEntity::Activity ||
                          prizeModel->prizeTypeEnum == PLVWardListEntity::BigAward);
}

QString PLVGiftPopUp::shareUrlString() const {
    return prizeModel ? signInShareLink(*prizeModel) : QString();
}

void PLVGiftPopUp::initContentInMainView() {
    if (!prizeModel)
        return;
    const PLVWardListEntity& prize = *prizeModel;
    initCloseButton();
    initTopIcon(picture(prize.getPrizeImageName()), prize.imgUrl);
    // The icon's bounds are converted into the content view's coordinates before the title is
    // placed 11 below them. This needs initTopIcon to have run; with no icon the title starts at
    // 24.
    const double titleTop = topIcon() ? contentView()->convertFrom(topIcon()->bounds(), topIcon()).bottom() + 11 : 24;
    if (isActivity()) {
        initTitle(titleTop, localized("StringSigninGiftActivityTitle"));
    } else {
        const QString prefix = localized("StringSigninGiftNormalTitlePrefix");
        QList<TextRange> highlighted;
        // Marks the comment alone: after a prefix of 5 characters, a comment of 3 gives the range
        // {5, 3}. An empty comment adds no range.
        if (!prize.comment.isEmpty())
            highlighted.append({prefix.size(), prize.comment.size()});
        initTitle(titleTop, prefix + prize.comment, highlighted);
    }
    const QString message = isActivity() ? localized("StringSigninGiftActivityMessage")
                            : prize.gainTypeEnum == PLVWardListEntity::AddUp
                                ? localized("StringSigninGiftNormalMessage")
                                : localized("StringSigninGiftNormalMessageDate");
    Label* label = initMessage(message, titleLabel()->bottom() + 10, textColor(), SignInPopMsgAlign::Center);
    label->setName("signIn.pop.message");
    contentView()->addSubview(label);
    setMessageLabel(label);
    if (isActivity())
        initActionButton(label->bottom() + 21, localized("StringSigninGiftActivityActionTitle"),
                         [this] { actionButtonClick(); });
    else
        initActionButton(
            label->bottom() + 21, localized("StringSigninGiftNormalActionTitle"), [this] { actionButtonClick(); },
            picture("calendar_prize_popup_share"));
    // Comes last because the card's height is taken from the button's final position.
    updateContentHeight(actionButton()->bottom() + 19);
}

void PLVGiftPopUp::actionButtonClick() {
    if (!prizeModel)
        return;
    if (isActivity()) {
        // An activity ends here with or without a url, so it never reaches the share card.
        if (!prizeModel->url.isEmpty())
            port<AppLinkRouter>().handleCommandUrl(signInWebPageCommand(prizeModel->url), PLVCommandSource::InsideApp);
        return;
    }
    // The card with the icon standing above it.
    const QRectF card = mainWindow()->frame().adjusted(0, -kIconAboveCard, 0, 0);
    const QImage image = view()->snapshot(card);
    if (image.isNull())
        return;
    // Reported only once there is a picture, so a failed snapshot does not count as a click to
    // share.
    reportClickThenEvent(150029, Stat::Click_SignIn_ToShare, Stat::PageView_Server_SignIn);
    (new PLVSignInSharePopUp(image, shareUrlString()))->showPopUp();
}

// --- Share ---

void PLVSignInSharePopUp::initSignInObject(const QImage& image, const QString& shareUrl) {
    // Until this has run, as after the default constructor, shareObj is empty and shareTo sends
    // nothing.
    shareObj = PLVShareObject{.title = localized("StringShareSignInTitle"),
                              .content = localized("StringShareSignInContent"),
                              .shareImage = image,
                              .shareURL = shareUrl};
}

void PLVSignInSharePopUp::initContentInMainView() {
    initCloseButton();
    initTitle(24, localized("StringShareTitle"));
    const double top = titleLabel()->bottom();
    struct Service {
        ShareTo to;
        const char* image;
        const char* caption;
        bool offered;
    };
    // Installed apps are looked up once, while the card is being built.
    const Service services[] = {
        {ShareTo::WechatMsg, "share_wechat_msg", "StringShareWechatMsg", Social::isWeiXinInstalled()},
        {ShareTo::WechatFriends, "share_wechat_friends", "StringShareWechatFriends", Social::isWeiXinInstalled()},
        {ShareTo::SinaWeibo, "share_weibo", "StringShareSinaWeibo", true},
        {ShareTo::QZone, "share_qqzone", "StringShareQZone", Social::isMobileQQInstalled()},
    };
    // Counted before any button is placed, since the gap depends on how many are offered.
    int count = 0;
    for (const Service& service : services)
        count += service.offered ? 1 : 0;
    const double width = contentView()->width();
    // Equal gaps, also at both edges: width 300 with 4 buttons gives (300 - 180) / 5 = 24, so they
    // start at 24, 93, 162 and 231. Weibo is always offered, so count is at least 1.
    const double gap = (width - kShareButtonSide * count) / (count + 1);
    int shown = 0;
    for (const Service& service : services) {
        if (!service.offered)
            continue;
        ++shown;
        const double x = shown * gap + (shown - 1) * kShareButtonSide;
        auto* button = contentView()->add<PLVPopSpringButton>(QRectF(x, top + 33, kShareButtonSide, kShareButtonSide));
        button->setBackgroundImage(picture(service.image));
        button->setName(QString("signIn.share.%1").arg(int(service.to)));
        // The value is copied because service refers into a local array that is gone by the time
        // of the tap.
        button->onClick([this, to = service.to] { shareTo(to); });
        // 69 is the button's 45 plus 12 on either side, which centres the caption under it.
        contentView()->add<Label>(QRectF(x - 12, top + 33 + kShareButtonSide + 8, 69, 12), localized(service.caption),
                                  appFont(12), textColor(), Qt::AlignHCenter);
    }
    updateContentHeight(top + 33 + kShareButtonSide + 20 + 58 - kHoriPadding);
    // These signals carry no service here, so clickPoints relies on the one shareTo stored.
    kShareSuccess.observe(this, [this] {
        clickPoints(true);
        PLVToastManager::showNoticeToastWithName("StringShareSuccess", PLVToastMark::Success);
    });
    kShareFail.observe(this, [this] {
        clickPoints(false);
        PLVToastManager::showNoticeToastWithName("StringShareFail", PLVToastMark::Error);
    });
    // A cancelled share shows a toast but reports no event.
    kShareCancel.observe(this,
                         [] { PLVToastManager::showNoticeToastWithName("StringShareCancel", PLVToastMark::Error); });
}

void PLVSignInSharePopUp::shareTo(ShareTo service) {
    if (!PLVNetWorkManager::isReachable()) {
        PLVToastManager::showNoticeToastWithName("StringToastNotReachableError", PLVToastMark::Error);
        return;
    }
    if (!shareObj)
        return;
    // Stored before the hand-over, because clickPoints reads it for a refusal below as well as for
    // a later signal.
    m_curShareTo = service;
    // The cases below alter the texts; working on a copy keeps the full title and content for the
    // next tap.
    PLVShareObject copy = *shareObj;
    bool handedOver = true;
    switch (service) {
    case ShareTo::WechatMsg:
        Social::shareWithWeiXinOpenAPI(copy, true);
        return;
    case ShareTo::WechatFriends:
        // The content takes the title's place and is then cleared, so that it is not sent twice.
        copy.title = copy.content;
        copy.content.clear();
        handedOver = Social::shareWithWeiXinOpenAPI(copy, false);
        break;
    case ShareTo::SinaWeibo:
        copy.title.clear();
        handedOver = Social::shareWithWeiBoOpenAPI(copy);
        break;
    case ShareTo::QZone:
        handedOver = Social::shareWithQQOpenAPI(copy);
        break;
    case ShareTo::None:
        return;
    }
    // A refused hand-over is counted and shown here in the same way as a failure signal.
    if (!handedOver) {
        clickPoints(false);
        PLVToastManager::showNoticeToastWithName("StringShareFail", PLVToastMark::Error);
    }
}

void PLVSignInSharePopUp::clickPoints(bool success) {
    struct Events {
        int success;
        QLatin1StringView successName;
        int failure;
        QLatin1StringView failureName;
    };
    // Left unset until a case fills it; None returns before it is read. For QZone, success reports
    // 150030 and failure 150031.
    Events events;
    switch (m_curShareTo) {
    case ShareTo::WechatMsg:
        events = {150032, Stat::Click_SignIn_WechatMsgShareSuccess, 150033, Stat::Click_SignIn_WechatMsgShareFail};
        break;
    case ShareTo::WechatFriends:
        events = {150034, Stat::Click_SignIn_WechatFriendsShareSuccess, 150035,
                  Stat::Click_SignIn_WechatFriendsShareFail};
        break;
    case ShareTo::SinaWeibo:
        events = {150036, Stat::Click_SignIn_SinaWeiboShareSuccess, 150037, Stat::Click_SignIn_SinaWeiboShareFail};
        break;
    case ShareTo::QZone:
        events = {150030, Stat::Click_SignIn_QQZoneShareSuccess, 150031, Stat::Click_SignIn_QQZoneShareFail};
        break;
    case ShareTo::None:
        return;
    }
    if (success)
        reportClickThenEvent(events.success, events.successName, Stat::PageView_Server_SignIn);
    else
        reportClickThenEvent(events.failure, events.failureName, Stat::PageView_Server_SignIn);
}

} // namespace pelio
