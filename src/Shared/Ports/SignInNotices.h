#pragma once

class QObject;

namespace pelio {

class View;

// Port: how the daily sign-in announces itself on the bookshelf.
class SignInNotices {
public:
    virtual ~SignInNotices() = default;

    // Refreshes the month from the server when asked to, or once a day, and decides on the guide and the red dots.
    virtual void checkNoticeSignIn(bool /*force*/) {}
    // Decides on the guide and the red dots from the month as stored, without a request.
    virtual void checkSigninTipWithNoForceUpdate() {}
    // Whether the sign-in guide is due or on screen; other pop-ups wait then.
    virtual bool isSignInGuideDue() const { return false; }
};

// Port: the marks of the sign-in on the bookshelf.
class SignInShelfTips {
public:
    virtual ~SignInShelfTips() = default;

    // The red dot and tip on the shelf's menu button.
    virtual void showOptionMenuTipNotice(bool /*show*/) {}
    // The red dot on the sign-in item of the shelf's menu.
    virtual void showMenuPopViewSignInRedNotice(bool /*show*/) {}
    // The guide's seed, in the window, flies on to the shelf; the shelf then owns it.
    virtual void seedAnimationStarting(View* seed);
};

} // namespace pelio
