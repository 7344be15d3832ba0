#pragma once

#include <functional>

namespace pelio {

class View;

// Port: the reading-preference page that a new user sees after the first-launch guide. Unconnected, no page is
// offered and the start-up goes on at once.
class ReadingPreferences {
public:
    virtual ~ReadingPreferences() = default;

    // Activates the user, so that whether this is a new one is known before the page may be offered.
    virtual void checkIsNewUserToShowPrefer(std::function<void(bool)> completion) { completion(false); }
    virtual bool isShowPreferVC() const { return false; }
    // Without a guide: sends the choices that an earlier start could not.
    virtual void checkPreferLocalCache() {}
    // Shows the page in `window`; `completion` runs once the page has closed.
    virtual void showPreferSelect(View& /*window*/, std::function<void(bool)> completion) { completion(true); }
};

} // namespace pelio
