#pragma once

#include "CommonLibs/User/PLVAccountRequest.h"

namespace pelio {

// Changes the nickname, birthday or gender of the user who makes it on the account server; an empty text leaves that
// one as it is. The XML reply says "1" in "serverinfo" when the request was taken, and the outcome in the message of
// "item".
class PLVModifyNickRequest : public PLVAccountRequest {
public:
    // What the message of a successful change says.
    static inline const QString kChangedMessage = QStringLiteral("修改成功");

    PLVModifyNickRequest(const QString& nickName, const QString& birthday = {}, const QString& gender = {});

    QString requestUrl() const override { return "/appapi/ppuser/ios/ppuser_edit_info_server.php"; }
    RequestParams requestArgument() const override;

private:
    QString m_nickNameText;
    QString m_birthdayText;
    QString m_genderText;
    // Whoever asked, even when a retry goes out after a change of user.
    QString m_userId;
};

} // namespace pelio
