#pragma once

#include "CommonLibs/Database/DatabaseRescue.h"
#include "CommonLibs/Database/PLVKeyValueStore.h"

#include <memory>

namespace pelio {

// Owns the app's database. Main thread only; the stores it hands out may travel to any thread.
class PLVDBManager {
public:
    static PLVDBManager& sharedManager();

    // The store of the user who is current at this moment.
    PLVKeyValueStore defaultKVStore() const;
    PLVKeyValueStore storeForUser(const QString& userId) const;
    // False when the database could be neither opened nor written at start-up, so nothing will be kept.
    bool canSave() const;
    // The name under which a damaged database file was kept in this run, the shelf having started afresh; or nothing.
    QString setAsideFileName() const { return m_rescue.setAsideName(); }

private:
    PLVDBManager();
    ~PLVDBManager();

    DatabaseRescue m_rescue;
    std::unique_ptr<Database> m_database;
};

} // namespace pelio
