#pragma once

namespace pelio {

// Port: the daily sign-in game. Its notices on the shelf are SignInNotices.
class SignInGame {
public:
    virtual ~SignInGame() = default;

    // Fetches the month's pictures ahead of the first visit.
    virtual void signInCheckResourceRequest() {}
    virtual void showSignInView(bool /*animated*/) {}
};

} // namespace pelio
