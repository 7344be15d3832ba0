#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

class QObject;

// What the user manager needs of the floors above it. All calls and completions are on the main thread.
namespace pelio {

enum class PLVUserLoginVCShowType { Push = 1, Present = 2 };

enum class PLVLoginResult { LoggedIn = 0, Closed = 1, AttemptFailed = 2 };

// Puts up the login screen.
class LoginPresenter {
public:
    virtual ~LoginPresenter() = default;

    // `controller` is the view controller to show it over, or null for the root. `closure` hears of every failed
    // attempt and, at last, of how the screen ended.
    virtual void presentLogin(PLVUserLoginVCShowType type, QObject* controller,
                              std::function<void(PLVLoginResult)> closure);
};

// The payment module's view of the account.
class AccountInfoProvider {
public:
    static constexpr int kSuccess = 200;
    static constexpr int kIdentityRefused = 10004;
    static constexpr int kUnavailable = -1;

    virtual ~AccountInfoProvider() = default;

    // Answers with a result code and the reply's "data".
    virtual void getUserAccountInfo(std::function<void(int code, const QJsonObject& data)> completion) {
        completion(kUnavailable, {});
    }
};

// The current user's session at the partner reading platform.
class PartnerSession {
public:
    virtual ~PartnerSession() = default;

    virtual void login(std::function<void(bool)> completion) { completion(false); }
    virtual void fetchBalance(std::function<void(std::optional<double>)> completion) { completion(std::nullopt); }
    virtual void clearCookies() {}
    virtual void clearAllPurchaseInfos() {}
    // The encoded query that signs the user in on the partner's pages.
    virtual QString staticUserSessionURL() const { return {}; }
};

// The cloud copy of the shelf.
class ShelfSynchronizer {
public:
    virtual ~ShelfSynchronizer() = default;

    // The user is about to log out: the records and the user id must be taken during this call.
    virtual void uploadBookMarks() {}
    virtual void syncBookMarks() {}
    // The shelf's file has started afresh: everything that the server holds is asked for again, until it has come.
    virtual void refillShelf() {}
};

// The reading records held in memory.
class ReadingRecordLoader {
public:
    virtual ~ReadingRecordLoader() = default;

    // Replaces them with those of the current user before it returns.
    virtual void loadBookReadingInfos() {}
};

} // namespace pelio
