#pragma once

#include "Handlers/Social/PLVShareObject.h"
#include "Modules/SignIn/Models/PLVAwardListModel.h"
#include "Modules/SignIn/Pop/SignInPopBaseViewController.h"

namespace pelio {

// Announces a prize of the game: its icon, a title and a message by its kind, and one button. An activity's button
// opens its page in the app; any other prize's button offers to share a picture of the card.
// Without a prize the card stays empty.
class PLVGiftPopUp : public SignInPopBaseViewController {
public:
    PLVGiftPopUp() = default;
    // A prize without a comment is given the empty one, for everyone who holds it.
    explicit PLVGiftPopUp(PrizeEntityPtr prize);

    PrizeEntityPtr prizeModel;

    bool isActivity() const;
    // Empty without a prize, or when there is no share host.
    QString shareUrlString() const;

protected:
    void initContentInMainView() override;

private:
    void actionButtonClick();
};

// Shares a picture of the game with its link to WeChat, Moments, Weibo or QQ zone, one button for each service that
// the device can reach, and tells how it went.
class PLVSignInSharePopUp : public SignInPopBaseViewController {
public:
    enum class ShareTo { None = 0, WechatMsg = 1, WechatFriends = 2, SinaWeibo = 3, QZone = 4 };

    PLVSignInSharePopUp() = default;
    PLVSignInSharePopUp(const QImage& image, const QString& shareUrl) { initSignInObject(image, shareUrl); }
    void initSignInObject(const QImage& image, const QString& shareUrl);

    std::optional<PLVShareObject> shareObj;
    ShareTo curShareTo() const { return m_curShareTo; }

protected:
    void initContentInMainView() override;

private:
    void shareTo(ShareTo service);
    void clickPoints(bool success);

    ShareTo m_curShareTo = ShareTo::None;
};

} // namespace pelio
