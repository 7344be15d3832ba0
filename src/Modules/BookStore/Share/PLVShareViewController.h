#pragma once

#include "Handlers/Social/PLVShareObject.h"
#include "Shared/Base/PLVSlidePanelBaseViewController.h"

namespace pelio {

enum class PLVShareVCType { SignIn = 0, BookCover = 1 };
enum class PLVShareTo { None = 0, WeChatChat = 1, WeChatMoments = 2, Weibo = 3, QZone = 4 };

// A panel that slides up to share a book, or a sign-in result, with the social clients that the device has. It
// words the content for each of them, fetches the picture once, and tells the reader how it went.
class PLVShareViewController : public PLVSlidePanelBaseViewController {
public:
    static constexpr double kContentHeight = 180;

    PLVShareViewController(PLVShareVCType type, PLVShareObject shareObj);
    // What a sign-in result shares.
    static PLVShareObject initSignInObject(const QImage& image);

    using PLVSlidePanelBaseViewController::slideIntoViewController;
    void slideIntoViewController(ViewController* host);

    PLVShareTo curShareTo() const { return m_curShareTo; }

protected:
    void initBaseVars() override;
    void initContentView() override;
    void spaceSingleTouchAction() override;
    Duration slideInAnimateTime() const override { return 160ms; }

private:
    void addChannel(int index, double gap, double margin, const QString& imageName, const QString& captionKey,
                    PLVShareTo channel);
    void share(PLVShareTo channel);
    void send(PLVShareTo channel, PLVShareObject share);
    // The picture to send: the given one, the one fetched before, a fetched one, or the fallback.
    void autoGetImage(const QImage& fallback, std::function<void(QImage)> completion);
    void coverPageClickPoints(bool succeeded) const;
    void responseShareSuccess();
    void responseShareFail();
    void responseShareCancel();

    PLVShareVCType m_shareType;
    PLVShareObject m_shareObj;
    PLVShareTo m_curShareTo = PLVShareTo::None;
    QImage m_cachedImage;
};

} // namespace pelio
