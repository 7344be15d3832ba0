#pragma once

#include "Platform/System/Clock.h"
#include "Shared/Ports/SignInNotices.h"

#include <QObject>
#include <QPointer>

namespace pelio {

class ImageView;
class PLVSignInPlantModel;

// When the daily sign-in announces itself on the bookshelf: the guide card, at most one at a time and only on the
// shelf, the red dot on the shelf's menu button and the one on its sign-in item. Which of them the user has already
// seen is kept per user by the user manager.
class PLVSignInNotices : public QObject, public SignInNotices {
public:
    static PLVSignInNotices& sharedInstance();

    void checkNoticeSignIn(bool force) override;
    bool isSignInGuideDue() const override;
    // The whole decision, on the month as stored, without asking the server.
    void checkSigninTipWithNoForceUpdate() override;
    // `mayInvite` is false when the month could not be brought up to date: no guide is offered, nor the day marked.
    void doCheckNoticeSignIn(const PLVSignInPlantModel* model, bool mayInvite = true);
    // Schedules the guide card; true when it will show.
    bool showSignInPop(bool firstTime);
    // Opens the game, which needs the network.
    void showSignInView();
    bool isSignInGuideShowing() const { return m_isSignInGuideShowing; }

private:
    PLVSignInNotices();
    void seedAnimationRunning(ImageView* seed);
    // Shows the card once the shelf is in view and no pop-up of the launch chain covers it; after a while of waiting it
    // gives up, leaving the day to the next check.
    void presentGuideWhenClear(bool firstTime, Duration waited);
    void presentGuide(bool firstTime);

    bool m_isSignInGuideShowing = false;
    QPointer<ImageView> m_seedView;
    QPointer<QObject> m_guide;
};

} // namespace pelio
