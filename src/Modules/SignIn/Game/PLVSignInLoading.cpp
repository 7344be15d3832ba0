/*
 * Builds the loading screen: a looping ring of pictures, a notice, a progress bar with its
 * percentage, and a close button. Progress is a fraction that reaches the bar and the text through
 * one update method, whether a caller reports it or the repeating timer nudges it on. The close
 * button and Escape both end in the same call to the delegate, which decides what closing means. A
 * failure swaps the ring for a still picture and the percentage for a message.
 */
#include "Modules/SignIn/Game/PLVSignInLoading.h"

#include "Modules/SignIn/Game/SignInFonts.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Scene/Director.h"
#include "Platform/Ui/Scene/SceneAction.h"

namespace pelio {

using namespace scene;

namespace {
constexpr int kLoadingFrames = 29;
// With all 29 frames present, one turn takes 29 × 0.04 = 1.16 seconds.
constexpr double kFrameSeconds = 0.04;
constexpr double kBarLength = 100;
constexpr double kBarHeight = 5;
constexpr Duration kCreepEvery = 3s;
constexpr double kCreepStep = 0.03;
} // namespace

PLVSignInLoading::PLVSignInLoading() {
    setName("signin.loading");
    const double W = width();
    const double H = height();
    setFill(QColor(158, 212, 218));

    // Frames that are missing only shorten the loop.
    QList<QImage> pictures;
    for (int i = 0; i < kLoadingFrames; ++i) {
        // The index is padded to five digits, so the names run from loading_00000.png to
        // loading_00028.png.
        const QImage frame = TextureCache::shared().optionalImage(QString("loading_%1.png").arg(i, 5, 10, QChar('0')));
        if (!frame.isNull())
            pictures.append(frame);
    }
    // value(0) yields a null image when no frame was found, where indexing an empty list would be
    // invalid.
    m_loadingSprite = add(new Sprite(pictures.value(0)), 10);
    m_loadingSprite->setName("loading");
    m_loadingSprite->setPosition(W / 2, H / 2 + 100);
    if (!pictures.isEmpty())
        m_loadingSprite->runAction(repeatForever(frames(pictures, kFrameSeconds)));
    // The seed sits still in the middle of the turning ring.
    m_loadingSprite->add(Sprite::create("loading_sprout"), 1)
        ->setPosition(m_loadingSprite->width() / 2, m_loadingSprite->height() / 2);

    m_noticeLabel = add(new TextNode(localized("StringSigninLoadViewText"), signInDisplayFont(18)), 20);
    m_noticeLabel->setPosition(W / 2, 50);
    m_noticeLabel->setTextColor(Qt::white);

    m_progressBack = add(new NineSlice(TextureCache::shared().image("loading_blue.png"), 0.3, 0.3, 0.2, 0.2), 3);
    m_progressBack->setPosition(W / 2, H / 2);
    m_progressBack->setContentSize({kBarLength, kBarHeight});
    m_progressBefore = add(new NineSlice(TextureCache::shared().image("loading_orange.png"), 0.3, 0.3, 0.2, 0.2), 3);
    // Anchored at its left edge, so a wider content size grows the bar to the right from the start
    // of the track.
    m_progressBefore->setAnchorPoint({0, 0.5});
    m_progressBefore->setPosition(m_progressBack->x() - kBarLength / 2, H / 2);
    m_progressBefore->setContentSize({m_progress * kBarLength, kBarHeight});

    m_progressText = add(new TextNode(QString("%1%").arg(m_progress * 100), signInDisplayFont(18)), 20);
    m_progressText->setName("signin.loading.progress");
    m_progressText->setTextColor(Qt::white);
    m_progressText->setPosition(m_progressBack->x(), m_progressBack->y() - 20);

    m_closeBtn = add(new ButtonNode(TextureCache::shared().image("close_progress.png")), 20);
    m_closeBtn->setName("signin.loading.close");
    m_closeBtn->setPosition(m_closeBtn->width() / 2 + 20, H - m_closeBtn->height() - 5);
    m_closeBtn->onClick([this] { close(); });
}

void PLVSignInLoading::close() {
    // A delegate that is a QObject is called only while its tracked pointer is still set; any
    // other delegate is called as it is.
    if (m_delegate && (!m_delegateIsObject || m_delegateObject))
        m_delegate->closeLoading();
}

bool PLVSignInLoading::keyPressed(Qt::Key key) {
    if (key != Qt::Key_Escape)
        return false;
    close();
    return true;
}

void PLVSignInLoading::setDelegate(SignInLoadingDelegate* delegate) {
    m_delegate = delegate;
    m_delegateObject = dynamic_cast<QObject*>(delegate);
    // Remembered separately, so that a null object pointer can later be told apart from a delegate
    // that never was a QObject.
    m_delegateIsObject = m_delegateObject != nullptr;
}

// Fractions outside the range are ignored, not clamped, and zero counts as outside. The small
// margin above 1 lets a sum with rounding error still fill the bar.
void PLVSignInLoading::updateProgressBef(double fraction) {
    if (fraction < 0.0000001 || fraction > 1.0000001)
        return;
    m_progressBefore->setContentSize({fraction * kBarLength, kBarHeight});
    m_progress = fraction;
    m_progressText->setText(QString::asprintf("%0.1f%%", fraction * 100));
}

void PLVSignInLoading::changeStateToFailed() {
    if (m_failedSprite)
        return;
    m_failedSprite = add(Sprite::create("failed_progress.png"), 10);
    m_failedSprite->setName("signin.loading.failed");
    if (m_loadingSprite) {
        // The position is taken before the ring leaves the scene; the sprout, being its child,
        // goes with it.
        m_failedSprite->setPosition(m_loadingSprite->position());
        m_loadingSprite->removeFromParent();
    }
    m_progressText->setText(localized("StringSigninLoadFailed"));
}

void PLVSignInLoading::startTimer() {
    // A second start keeps the running timer and its rhythm.
    if (!m_timer.isActive())
        m_timer = every(kCreepEvery, this, [this] { timeOut(); });
}

void PLVSignInLoading::timeOut() {
    // The creep stops short of full by itself: from 0.96 it reaches 0.99, and the next value,
    // 1.02, is refused.
    updateProgressBef(m_progress + kCreepStep);
}

void PLVSignInLoading::stopTimer() {
    m_timer.cancel();
}

} // namespace pelio
