/*
 * Builds a panel with one button per share channel and turns a tap into a share handed to a social
 * client. A tap runs through share, which words a copy of the content, then autoGetImage, which
 * settles the picture, and last send, which calls the client. The result of a share that was
 * handed over arrives through the notifications observed in the constructor. Their handlers know
 * the channel only from m_curShareTo, so share sets it before it asks for the picture.
 */
#include "Modules/BookStore/Share/PLVShareViewController.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "Handlers/Social/Social.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/ImageLoader.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {
namespace {

constexpr double kIconSide = 48;
constexpr double kWideGap = 56;
constexpr double kMarginOfWideGap = 28;

struct Channel {
    const char* image;
    const char* caption;
    PLVShareTo to;
};

struct Outcome {
    int event;
    QString click;
};

// The cover page's record of a share, by channel; anything unexpected counts as a chat.
Outcome outcomeOf(PLVShareTo channel, bool succeeded) {
    switch (channel) {
    case PLVShareTo::WeChatMoments:
        return succeeded ? Outcome{40014, Stat::Click_Bookcover_WechatFriendsShareSuccess}
                         : Outcome{40015, Stat::Click_Bookcover_WechatFriendsShareFail};
    case PLVShareTo::Weibo:
        return succeeded ? Outcome{40016, Stat::Click_Bookcover_SinaWeiboShareSuccess}
                         : Outcome{40017, Stat::Click_Bookcover_SinaWeiboShareFail};
    case PLVShareTo::QZone:
        return succeeded ? Outcome{40010, Stat::Click_Bookcover_QQZoneShareSuccess}
                         : Outcome{40011, Stat::Click_Bookcover_QQZoneShareFail};
    default:
        return succeeded ? Outcome{40012, Stat::Click_Bookcover_WechatMsgShareSuccess}
                         : Outcome{40013, Stat::Click_Bookcover_WechatMsgShareFail};
    }
}

} // namespace

PLVShareViewController::PLVShareViewController(PLVShareVCType type, PLVShareObject shareObj)
    : m_shareType(type), m_shareObj(std::move(shareObj)) {
    kShareSuccess.observe(this, [this] { responseShareSuccess(); });
    kShareFail.observe(this, [this] { responseShareFail(); });
    kShareCancel.observe(this, [this] { responseShareCancel(); });
}

// No picture address is set, so the given image is what goes out. The designated initializers must
// keep the order in which PLVShareObject declares its members.
PLVShareObject PLVShareViewController::initSignInObject(const QImage& image) {
    return {.title = localized("StringShareSignInTitle"),
            .content = localized("StringShareSignInContent"),
            .shareImage = image,
            .shareURL = appConfig("productWebSite")};
}

void PLVShareViewController::slideIntoViewController(ViewController* host) {
    PLVSlidePanelBaseViewController::slideIntoViewController(host, nullptr, true);
}

void PLVShareViewController::initBaseVars() {
    setContentHeight(kContentHeight);
}

void PLVShareViewController::initContentView() {
    PLVSlidePanelBaseViewController::initContentView();
    titleBar()->setHidden(true);
    contentView()->setName("share.panel");
    const double width = contentView()->width();

    auto* close =
        contentView()->add<PLVPopSpringButton>(QRectF(width / 2 - 12 - 24, kContentHeight - 20 - 24 - 24, 72, 72));
    close->setName("share.close");
    close->setImage(picture("coverpage_share_close"));
    close->setContentInsets(QMarginsF(24, 24, 24, 24));
    close->onClick([this] { spaceSingleTouchAction(); });

    const bool hasWeChat = Social::isWeiXinInstalled();
    const bool hasQQ = Social::isMobileQQInstalled();
    QList<Channel> channels;
    if (hasWeChat) {
        channels << Channel{"coverpage_share_wechatfriends", "StringShareWechatFriends", PLVShareTo::WeChatMoments}
                 << Channel{"coverpage_share_wechatmsg", "StringShareWechatMsg", PLVShareTo::WeChatChat};
    }
    if (hasQQ)
        channels << Channel{"coverpage_share_qzone", "StringShareQZone", PLVShareTo::QZone};
    // Weibo is offered without asking for an installed client, so the panel has at least one
    // channel even when both checks fail.
    channels << Channel{"coverpage_share_weibo", "StringShareSinaWeibo", PLVShareTo::Weibo};

    const auto count = static_cast<double>(channels.size());
    // Equal gaps stand between the icons and at both ends: four icons on a width of 320 give (320
    // - 192) / 5 = 25.6.
    const double gap = (width - kIconSide * count) / (count + 1);
    // The margin widens each button's touch area on both sides. Half the gap, 12.8 for a gap of
    // 25.6, lets neighbours meet without overlapping; from a gap of 56 on it stays at 28.
    const double margin = gap < kWideGap ? gap / 2 : kMarginOfWideGap;
    for (int k = 0; k < channels.size(); ++k)
        addChannel(k, gap, margin, channels[k].image, channels[k].caption, channels[k].to);
}

void PLVShareViewController::addChannel(int index, double gap, double margin, const QString& imageName,
                                        const QString& captionKey, PLVShareTo channel) {
    // x is the left edge of the icon, not of the button. The button starts a margin earlier and
    // its insets take that margin back, which leaves the picture 48 by 48.
    const double x = gap + index * (gap + kIconSide);
    auto* button = contentView()->add<PLVPopSpringButton>(QRectF(x - margin, 0, kIconSide + 2 * margin, 104));
    button->setName("share." + imageName.section('_', -1));
    button->setImage(picture(imageName));
    button->setContentInsets(QMarginsF(margin, 28, margin, 28));
    button->onClick([this, channel] { share(channel); });

    auto* caption = contentView()->add<Label>(QRectF(x - 12 - margin, 60, 72 + 2 * margin, 68));
    caption->setText(localized(captionKey));
    caption->setFont(appFont(12));
    caption->setTextColor(colorWithHex(0x726056));
    caption->setAlignment(Qt::AlignCenter);
    caption->setMinimumScale(0.8);
}

// The wording is done on a copy, so a later tap on another channel starts from the original title
// and content. Without a network nothing is changed or recorded.
void PLVShareViewController::share(PLVShareTo channel) {
    if (!PLVNetWorkManager::isReachable())
        return PLVToastManager::showNotReachableErrorToastInView(view());
    m_curShareTo = channel;
    PLVShareObject shared = m_shareObj;
    QImage fallback;
    if (m_shareType == PLVShareVCType::BookCover) {
        const bool hasTitle = !shared.title.isEmpty();
        if (channel == PLVShareTo::Weibo) {
            // One arg call fills both markers in a single pass, so a percent sign and digit inside
            // a book title are not taken for a marker.
            shared.content =
                localized("StringShareWeiboBook")
                    .arg(appConfig("productWeiboHandle"), hasTitle ? localized("StringShareBookName").arg(shared.title)
                                                                   : localized("StringShareANovel"));
            shared.title.clear();
        } else {
            if (channel == PLVShareTo::WeChatMoments) {
                // Moments gets everything in the title: the book name, a space and the content, or
                // the content alone when there is no title.
                shared.title = hasTitle ? localized("StringShareBookName").arg(shared.title) + ' ' : QString();
                shared.title += shared.content;
                shared.content.clear();
            }
            fallback = picture("AppIcon40x40");
        }
    }
    // The image may arrive after share has returned, so the channel and the worded copy travel by
    // value instead of being read from members that a later tap can change.
    autoGetImage(fallback, [this, channel, shared](const QImage& image) mutable {
        shared.shareImage = image;
        send(channel, shared);
    });
}

void PLVShareViewController::send(PLVShareTo channel, PLVShareObject share) {
    bool handed = false;
    switch (channel) {
    case PLVShareTo::Weibo:
        handed = Social::shareWithWeiBoOpenAPI(share);
        break;
    case PLVShareTo::QZone:
        handed = Social::shareWithQQOpenAPI(share);
        break;
    case PLVShareTo::WeChatMoments:
    case PLVShareTo::WeChatChat:
        handed = Social::shareWithWeiXinOpenAPI(share, channel == PLVShareTo::WeChatChat);
        break;
    case PLVShareTo::None:
        break;
    }
    // After a hand-over the response handlers record and announce the result; doing it here as
    // well would count the share twice.
    if (handed)
        return;
    coverPageClickPoints(false);
    PLVToastManager::showNoticeToastWithName("StringShareFail", PLVToastMark::Error);
}

// completion runs before this returns when a picture is at hand or there is no address to load,
// and otherwise from the loader's callback.
void PLVShareViewController::autoGetImage(const QImage& fallback, std::function<void(QImage)> completion) {
    if (!m_shareObj.shareImage.isNull())
        return completion(m_shareObj.shareImage);
    if (m_shareObj.shareImageURL.isEmpty())
        return completion(fallback);
    if (!m_cachedImage.isNull())
        return completion(m_cachedImage);

    PLVToastManager::showIndicatorToastWithName("StringToastLoading", view());
    ImageLoader::sharedInstance().load(m_shareObj.shareImageURL, this,
                                       [this, fallback, completion](const QImage& image) {
                                           // Goes before completion, which can lead to send and a
                                           // failure toast of its own.
                                           PLVToastManager::dismissToast();
                                           // A failed download leaves the cache empty, so the next
                                           // tap tries again. The fallback is not stored either,
                                           // since it depends on the channel.
                                           if (!image.isNull())
                                               m_cachedImage = image;
                                           completion(image.isNull() ? fallback : image);
                                       });
}

// Sign-in shares are not recorded, nor is a result that comes before a channel was tapped. A
// failed QZone share of a book cover is recorded as 40011.
void PLVShareViewController::coverPageClickPoints(bool succeeded) const {
    if (m_shareType != PLVShareVCType::BookCover || m_curShareTo == PLVShareTo::None)
        return;
    const Outcome outcome = outcomeOf(m_curShareTo, succeeded);
    reportClick(outcome.event, outcome.click, Stat::PageView_Bookcover);
}

void PLVShareViewController::responseShareSuccess() {
    coverPageClickPoints(true);
    PLVToastManager::showNoticeToastWithName("StringShareSuccess", PLVToastMark::Success);
}

void PLVShareViewController::responseShareFail() {
    coverPageClickPoints(false);
    PLVToastManager::showNoticeToastWithName("StringShareFail", PLVToastMark::Error);
}

// A cancelled share gets a toast but no record, so it counts neither as a success nor as a
// failure.
void PLVShareViewController::responseShareCancel() {
    PLVToastManager::showNoticeToastWithName("StringShareCancel", PLVToastMark::Error);
}

void PLVShareViewController::spaceSingleTouchAction() {
    if (m_shareType == PLVShareVCType::BookCover)
        reportClickThenEvent(40019, Stat::Click_Bookcover_ShareInterfaceClose, Stat::PageView_Bookcover);
    slideOutFromViewController(nullptr, nullptr, false);
}

} // namespace pelio
