// Activation, login, the check of a login, and logout.
#include "CommonLibs/User/PLVUserManager.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/User/PendingLogout.h"
#include "CommonLibs/User/UserFiles.h"
#include "CommonLibs/User/UserRequests.h"
#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/Notifier.h"
#include "CommonLibs/Utilities/Owned.h"
#include "CommonLibs/Utilities/PLVCommonUtil.h"
#include "CommonLibs/Utilities/PLVCommonUtility.h"
#include "Platform/System/Port.h"
#include "Platform/System/Resources.h"

namespace pelio {

namespace {

constexpr int kLoginAccepted = 200;
// Lets the login screen's indicator fade first.
constexpr Duration kStorageToastDelay = 400ms;
// Gives the upload of the leaving user's shelf a head start.
constexpr Duration kLogoutDelay = 300ms;

// A member of a reply and the field of the record that it fills.
using FieldMap = std::initializer_list<std::pair<const char*, const char*>>;

// Copies only members that are strings. A missing, null or numeric one leaves the field as it was,
// so a partial reply keeps what the record already holds, while an empty string does overwrite.
void copyTexts(const QJsonObject& from, QVariantMap& record, FieldMap fields) {
    for (const auto& [member, field] : fields) {
        if (const QJsonValue value = from.value(member); value.isString())
            record[field] = value.toString();
    }
}

// Property lists have no null.
QVariant withoutNulls(const QJsonValue& value) {
    // Nulls inside lists and objects are dropped at every depth, so later elements of a list move
    // up: [1, null, 2] becomes [1, 2].
    if (value.isArray()) {
        QVariantList list;
        for (const QJsonValue element : value.toArray()) {
            if (!element.isNull())
                list.append(withoutNulls(element));
        }
        return list;
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        QVariantMap map;
        for (auto member = object.begin(); member != object.end(); ++member) {
            if (!member.value().isNull())
                map.insert(member.key(), withoutNulls(member.value()));
        }
        return map;
    }
    return value.toVariant();
}

QVariantMap recordFromLogin(const QJsonObject& account, PLVUserLoginStyle style) {
    // An account without an id keeps the empty one, which is refused.
    QVariantMap record{{"userId", QString()}, {"loginStyle", QString::number(static_cast<int>(style))}};
    copyTexts(account, record,
              {{"userid", "userId"},
               {"nickname", "nickName"},
               {"headpic", "figureURL"},
               {"email", "email"},
               {"mobile", "mobile"},
               {"birthday", "birthday"},
               {"gender", "gender"},
               {"session", "session"}});
    if (account["three_info"].isArray())
        record["thirdInfo"] = withoutNulls(account["three_info"]);
    return record;
}

// A failure without a result code gets the general toast. A refusal with one is explained by the login screen's
// notice for that code, and the server's own words for it come in a toast beside it.
void reportLoginFailure() {
    kUserLoginFail.post(std::nullopt);
    port<Notifier>().showToast(localized("StringMoreLoginFail"), Notifier::Mark::Error);
}

void reportLoginRefusal(int status, const QString& message) {
    kUserLoginFail.post(status);
    if (!message.trimmed().isEmpty())
        port<Notifier>().showToast(message, Notifier::Mark::Error);
}

} // namespace

// Answers whether the current user has an id from the server. The network is tested first, so
// without a connection the answer is false even for a user who has one.
void PLVUserManager::activateUserWithCompletion(const QObject* owner, std::function<void(bool)> completion) {
    const auto answer = ownedBy(owner, std::move(completion));
    if (!PLVNetWorkManager::isReachable())
        return answer(false);
    if (!isDefaultUser())
        return answer(true);

    // Several launch tasks ask at once; they share one request.
    m_activationWaiters.push_back(answer);
    // Only the first waiter starts a request. The list is not emptied until activationDidFinish(),
    // so callers in between are answered by the same reply.
    if (m_activationWaiters.size() > 1)
        return;

    std::make_shared<PLVUserActivateRequest>()->start(this, [this](const Result<QJsonObject>& reply) {
        activationDidFinish(reply ? (*reply)["UserInfo"]["_userId"].toString() : QString());
    });
}

void PLVUserManager::activationDidFinish(const QString& newUserId) {
    // The list is emptied before anybody is answered. A waiter that asks again from its answer
    // then starts a new request instead of joining a list whose request is over.
    const auto waiters = std::exchange(m_activationWaiters, {});

    // A login that has overtaken the activation stands.
    if (isDefaultUser() && newUserId != kDefaultUserId && saveUserInfoWithDict({{"userId", newUserId}}))
        emit activated();

    // The answer rests on the current user and not on this reply: a login that came in between
    // gives true even when the activation failed.
    for (const auto& answer : waiters)
        answer(!isDefaultUser());
}

void PLVUserManager::login(const QString& name, const QString& password, PLVUserLoginStyle style) {
    std::shared_ptr<PLVLoginRequest> request;
    // For an outside platform, name and password are not used. The request is built from
    // m_accessToken and the profile in m_user, so these have to be filled in before the call.
    if (style != PLVUserLoginStyle::Account) {
        using Info = PLVLoginThirdInfo;
        request = std::make_shared<PLVLoginRequest>(Info{.itemType = style,
                                                         .itemId = Info::present(m_accessToken),
                                                         .itemNickName = Info::present(m_user.nickName),
                                                         .itemHeadPic = Info::present(m_user.figureURL),
                                                         .itemBirthDay = Info::present(m_user.birthday),
                                                         .itemGender = Info::present(m_user.gender)});
    } else if (PLVCommonUtil::isTelNumber(name)) {
        request = std::make_shared<PLVLoginRequest>(PLVLoginRequestMode::Phone, name, password);
    } else if (PLVCommonUtility::validateEmail(name)) {
        request = std::make_shared<PLVLoginRequest>(PLVLoginRequestMode::Mail, name, password);
    } else {
        // Deferred so that the failure is reported after login() has returned.
        after(0ms, this, [] { reportLoginFailure(); });
        return;
    }

    request->startWithCompletionBlockWithSuccess(
        this, [this, style](PLVBaseRequest& answered) { loginDidAnswer(answered, style); },
        [](PLVBaseRequest&) { reportLoginFailure(); });
}

void PLVUserManager::loginDidAnswer(const PLVBaseRequest& request, PLVUserLoginStyle style) {
    const std::optional<QJsonObject> reply = request.responseJSONObject();
    if (!reply)
        return reportLoginFailure();

    // Storage is tested before the status, because an accepted login has to be written to disk.
    // With too little room no record is touched, and the failure is posted at once while its toast
    // waits.
    if (PLVCommonUtility::avaiableDiskStorage() < PLVCommonUtility::kLowStorageMegabytes) {
        kUserLoginFail.post(std::nullopt);
        after(kStorageToastDelay, this, [] {
            port<Notifier>().showToast(localized("StringUserLoginStorageNotAvaliable"), Notifier::Mark::Error);
        });
        return;
    }

    if (const auto status = static_cast<int>(jsonInteger(reply->value("status"))); status != kLoginAccepted)
        return reportLoginRefusal(status, jsonText(reply->value("message")));
    // The record has to be saved before the status changes: if saving fails, the login status is
    // not updated.
    if (!saveUserInfoWithDict(recordFromLogin(reply->value("data").toObject(), style)))
        return reportLoginFailure();

    // Record and status are both in place before anything is announced, so observers that ask the
    // manager find the new user.
    updateLoginStatus(true);
    port<Notifier>().showToast(localized("StringMoreLoginSuccess"), Notifier::Mark::Success);
    emit willAnnounceLogin();
    kUserDidLogin.post();
    kUpdateUserinfo.post();
    kLoginLogoutUserDidChanged.post();
}

void PLVUserManager::updateUserInfo(const QObject* owner, std::function<void(UserInfoResult)> completion) {
    const auto answer = ownedBy(owner, std::move(completion));
    if (!isLogin())
        return answer(UserInfoResult::IdentityFailure);

    // Serves success and failure alike. If another user has become current meanwhile, the reply is
    // dropped as RequestFailed, so that one user's profile cannot land in another's record.
    const auto didAnswer = [this, answer, askedFor = userId()](PLVBaseRequest& request) {
        if (!request.response().isSuccess() || askedFor != userId())
            return answer(UserInfoResult::RequestFailed);
        answer(applyUserInfo(request.responseBusinessObject().value_or(QJsonObject())));
    };
    std::make_shared<PLVGetUserInfoRequest>()->startWithCompletionBlockWithSuccess(this, didAnswer, didAnswer);
}

UserInfoResult PLVUserManager::applyUserInfo(const QJsonObject& reply) {
    if (!reply["serverinfo"].isObject())
        return UserInfoResult::BadReply;

    const QJsonValue validity = reply["Validate"]["_state"];
    // A server state other than the text "200", or a validity text other than "1", marks the
    // identity as failed. States "200" and "0" give IdentityFailure; "200" without a validity
    // gives BadReply and leaves the login alone.
    if (reply["serverinfo"]["_state"].toString() != "200" || (validity.isString() && validity.toString() != "1")) {
        userIdentityFailure();
        return UserInfoResult::IdentityFailure;
    }
    if (!validity.isString() || !reply["UserInfo"].isObject())
        return UserInfoResult::BadReply;

    const QJsonObject profile = reply["UserInfo"].toObject();
    QVariantMap record = recordInMemory();
    // A reply without an id counts as the current user's. With a different id, everything but the
    // login style is discarded, or the old user's mobile number and email would survive wherever
    // the reply has none.
    if (profile["_userId"].toString(userId()) != userId())
        record = {{"loginStyle", record["loginStyle"]}};

    copyTexts(profile, record,
              {{"_userId", "userId"},
               {"_gender", "gender"},
               {"_session", "session"},
               {"_mobile", "mobile"},
               {"_email", "email"}});
    // An outside platform's name and picture are the ones that its user expects to see.
    if (m_loginStyle == PLVUserLoginStyle::Account)
        copyTexts(profile, record, {{"_nickName", "nickName"}});
    // A stored picture wins for each login style; the server's fills in only when there is none.
    if (record.value("figureURL").toString().isEmpty())
        copyTexts(profile, record, {{"_headpic", "figureURL"}});

    if (!saveUserInfoWithDict(record))
        return UserInfoResult::BadReply;
    kUserVerificationSuccess.post();
    return UserInfoResult::Updated;
}

void PLVUserManager::logoutUserWithCompletion(const QObject* owner, std::function<void()> completion) {
    kUserWillLogout.post();
    // Both taps get their answer. If the first logs out 42, the second still holds 42, finds
    // another id and skips the logout.
    after(kLogoutDelay, this, [this, leaving = userId(), answer = ownedBy(owner, std::move(completion))] {
        // A second tap must not log out whoever has come since.
        if (leaving == userId())
            exitRequestPelioServer();
        answer();
    });
}

void PLVUserManager::exitRequestPelioServer() {
    // Comes first because userId() no longer names the leaving user once the record has been
    // changed.
    PendingLogout::send(userId());

    updateLoginStatus(false);
    UserFiles::eraseRecord();
    m_accessToken.clear();
    changeRecord({});

    kUserDidLogout.post();
    kLoginLogoutUserDidChanged.post();
    // The device needs a new id at once. Offline the request is not made, and
    // networkReachabilityStatusDidChanged() asks again when the connection returns.
    activateUserWithCompletion();
}

void PLVUserManager::networkReachabilityStatusDidChanged() {
    if (!PLVNetWorkManager::isReachable())
        return;

    PendingLogout::resend();
    activateUserWithCompletion();
}

} // namespace pelio
