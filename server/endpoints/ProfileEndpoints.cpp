// Changes to the profile of a logged-in account.
#include "server/ReaderText.h"
#include "server/Site.h"

namespace pelio::server {

namespace {

// "serverinfo" says whether the request was taken, "item" what became of it.
constexpr const char* kTaken = "1";
constexpr const char* kBadSignature = "102";
constexpr const char* kNotLoggedIn = "103";
constexpr const char* kChanged = "修改成功";

Response profileReply(const QString& state, const QString& message = {}) {
    QList<XmlElement> elements{{"serverinfo", {{"state", state}}}};
    if (!message.isEmpty())
        elements.append({"item", {{"message", message}}});
    return Response::xml(elements);
}

// Only the account that is logged in on the device, with the serial of that login, may change itself.
std::optional<Account> caller(Site& site, const Request& request) {
    return site.accounts().signedInAs(request.param("imei"), request.param("sn"), request.param("userid"));
}

Response editProfile(Site& site, const Request& request) {
    if (!site.protocol().hasAccountKey(request))
        return profileReply(kBadSignature);
    auto account = caller(site, request);
    if (!account)
        return profileReply(kNotLoggedIn);

    if (request.params.contains("nickname")) {
        const std::optional<QString> nickName = acceptedNickName(request.param("nickname"));
        if (!nickName)
            return profileReply(kTaken, request.say("昵称需为2-8个字", "A nickname has 2 to 8 characters"));
        account->nickName = *nickName;
    }
    if (request.params.contains("birthday"))
        account->birthday = profileField(request.param("birthday"));
    if (request.params.contains("gender"))
        account->gender = profileField(request.param("gender"));

    site.accounts().save(*account);
    return profileReply(kTaken, kChanged);
}

} // namespace

void addProfileEndpoints(Site& site) {
    site.route("/appapi/ppuser/ios/ppuser_edit_info_server.php", editProfile);
}

} // namespace pelio::server
