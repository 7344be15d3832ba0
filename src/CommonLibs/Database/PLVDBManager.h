#pragma once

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
    // Whether the database was found damaged beyond what can be read of it, and is left as it was.
    bool isDamagedFileKept() const;

private:
    PLVDBManager();
    ~PLVDBManager();

    std::unique_ptr<Database> m_database;
};

} // namespace pelio
