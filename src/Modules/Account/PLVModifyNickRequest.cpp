#include "Modules/Account/PLVModifyNickRequest.h"

#include "CommonLibs/User/PLVUserManager.h"

namespace pelio {

PLVModifyNickRequest::PLVModifyNickRequest(const QString& nickName, const QString& birthday, const QString& gender)
    : m_nickNameText(nickName), m_birthdayText(birthday), m_genderText(gender),
      m_userId(PLVUserManager::sharedInstance().userId()) {}

RequestParams PLVModifyNickRequest::requestArgument() const {
    RequestParams form = PLVAccountRequest::requestArgument();
    form["userid"] = m_userId;
    const std::pair<const char*, const QString&> changes[] = {
        {"nickname", m_nickNameText}, {"birthday", m_birthdayText}, {"gender", m_genderText}};
    for (const auto& [field, value] : changes) {
        if (!value.isEmpty())
            form[field] = value;
    }
    return form;
}

} // namespace pelio
