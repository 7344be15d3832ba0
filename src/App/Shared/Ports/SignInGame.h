#pragma once

namespace pelio {

// Port: the daily sign-in game.
class SignInGame {
public:
    virtual ~SignInGame() = default;

    virtual void checkNoticeSignIn(bool /*atLaunch*/) {}
    virtual void signInCheckResourceRequest() {}
    virtual void showSignInView(bool /*animated*/) {}
};

} // namespace pelio
