#include "CommonLibs/Database/PLVDBManager.h"

#include "CommonLibs/Database/Database.h"
#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/User/PLVUserManager.h"

namespace pelio {

PLVDBManager& PLVDBManager::sharedManager() {
    static PLVDBManager* const manager = new PLVDBManager;
    return *manager;
}

PLVDBManager::PLVDBManager()
    : m_database(std::make_unique<Database>(PLVFileManager::sharedInstance().getDatabaseFilePath())) {}

PLVDBManager::~PLVDBManager() = default;

PLVKeyValueStore PLVDBManager::defaultKVStore() const {
    return storeForUser(PLVUserManager::sharedInstance().userId());
}

bool PLVDBManager::canSave() const {
    return m_database->canSave();
}

bool PLVDBManager::isDamagedFileKept() const {
    return m_database->isLeftAsFound();
}

PLVKeyValueStore PLVDBManager::storeForUser(const QString& userId) const {
    return {*m_database, userId};
}

} // namespace pelio
