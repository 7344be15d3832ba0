/*
 * Creates the process's one database at first use and binds each store it hands out to a user id.
 */
#include "CommonLibs/Database/PLVDBManager.h"

#include "CommonLibs/Database/Database.h"
#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/User/PLVUserManager.h"

namespace pelio {

PLVDBManager& PLVDBManager::sharedManager() {
    static PLVDBManager* const manager = new PLVDBManager;
    return *manager;
}

PLVDBManager::PLVDBManager() : m_rescue(PLVFileManager::sharedInstance().getDatabaseFilePath()) {
    // Has to precede the Database, whose constructor opens the file that this step may replace.
    m_rescue.prepare();
    // The callback can run inside the Database constructor, while m_database is still null, so it
    // uses m_rescue alone.
    m_database = std::make_unique<Database>(PLVFileManager::sharedInstance().getDatabaseFilePath(),
                                            [this](const QString&) { return m_rescue.repair(); });
}

PLVDBManager::~PLVDBManager() = default;

PLVKeyValueStore PLVDBManager::defaultKVStore() const {
    return storeForUser(PLVUserManager::sharedInstance().userId());
}

bool PLVDBManager::canSave() const {
    return m_database->canSave();
}

PLVKeyValueStore PLVDBManager::storeForUser(const QString& userId) const {
    return {*m_database, userId};
}

} // namespace pelio
