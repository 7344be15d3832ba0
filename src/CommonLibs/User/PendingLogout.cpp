/*
 * Stores one logout and sends it until a reply carries status 200. send() notes the id and the
 * flag and starts the request, that status leads to withdraw(), and resend() picks the note up
 * again. There is room for one id, so a later logout replaces an earlier one.
 */
#include "CommonLibs/User/PendingLogout.h"

#include "CommonLibs/User/UserRequests.h"
#include "CommonLibs/Utilities/Json.h"
#include "Platform/System/UserDefaults.h"

namespace pelio::PendingLogout {

namespace {

constexpr const char* kIsPendingKey = "exitStype";
constexpr const char* kUserKey = "ExitUserID";
constexpr int kStatusRecorded = 200;

} // namespace

void send(const QString& userId) {
    // Noted before it is sent: the app may not live to see the answer.
    UserDefaults::setValue(kUserKey, userId);
    UserDefaults::setValue(kIsPendingKey, 1);

    const auto didAnswer = [userId](PLVBaseRequest& request) {
        const auto reply = request.responseJSONObject();
        if (reply && jsonInteger(reply->value("status")) == kStatusRecorded)
            withdraw(userId);
    };
    std::make_shared<PLVExitRequest>(userId)->startWithCompletionBlockWithSuccess(processOwner(), didAnswer, {});
}

void resend() {
    const QString userId = UserDefaults::value(kUserKey).toString();
    if (UserDefaults::value(kIsPendingKey).toInt() == 1 && !userId.isEmpty())
        send(userId);
}

void withdraw(const QString& userId) {
    // A late answer for 42 must not clear the note of 57, who has logged out since.
    if (UserDefaults::value(kUserKey).toString() != userId)
        return;

    UserDefaults::setValue(kIsPendingKey, 0);
    UserDefaults::remove(kUserKey);
}

} // namespace pelio::PendingLogout
