#pragma once

namespace pelio {

// Port: the daily sign-in game.
class SignInGame {
public:
    virtual ~SignInGame() = default;

    virtual void checkNoticeSignIn(bool /*atLaunch*/) {}
    virtual void signInCheckResourceRequest() {}
    virtual void showSignInView(bool /*animated*/) {}
    // Whether the sign-in guide is due or on screen; other pop-ups wait then.
    virtual bool isSignInGuideDue() const { return false; }
};

} // namespace pelio
