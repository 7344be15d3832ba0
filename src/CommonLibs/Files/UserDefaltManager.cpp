/*
 * Keeps one number for each user in the user defaults, under a key of a fixed prefix and the user
 * id that setter and getter share; the object itself holds no state.
 */
#include "CommonLibs/Files/UserDefaltManager.h"

#include "Platform/System/UserDefaults.h"

namespace pelio {
namespace {

QString beanCountKey(const QString& userId) {
    return "BeanCont" + userId;
}

} // namespace

UserDefaltManager& UserDefaltManager::sharedInstance() {
    static UserDefaltManager manager;
    return manager;
}

void UserDefaltManager::setBeanCount(const QString& userId, qint64 count) {
    UserDefaults::setValue(beanCountKey(userId), count);
}

qint64 UserDefaltManager::getBeanCount(const QString& userId) const {
    return UserDefaults::value(beanCountKey(userId)).toLongLong();
}

} // namespace pelio
