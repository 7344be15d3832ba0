#include "Modules/SignIn/Manager/PLVSignInTipStatusManager.h"

#include "Platform/System/UserDefaults.h"

namespace pelio {

bool PLVSignInTipStatusManager::isDue(const QString& key) {
    const QVariant stored = UserDefaults::value(key);
    return stored.typeId() != QMetaType::QString || stored.toString() != "1";
}

void PLVSignInTipStatusManager::finish(const QString& key) {
    // A number 1 stored before would pass for the text and be kept.
    UserDefaults::remove(key);
    UserDefaults::setValue(key, QString("1"));
}

} // namespace pelio
