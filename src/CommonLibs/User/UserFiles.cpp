/*
 * Moves the user record and the login status between memory and disk. The session is split off on
 * writing and joined again on reading, so callers see one record. The file is written first, and
 * writeRecord() touches the secret store only if that succeeds.
 */
#include "CommonLibs/User/UserFiles.h"

#include "CommonLibs/Files/PLVFileManager.h"
#include "Platform/System/Log.h"
#include "Platform/System/PropertyList.h"
#include "Platform/System/SecretStore.h"

namespace pelio::UserFiles {

namespace {

constexpr const char* kSessionField = "session";
constexpr const char* kSessionSecret = "loginSession";

QString recordPath() {
    return PLVFileManager::sharedInstance().getUserInfoFilePath();
}

QString statusPath() {
    return PLVFileManager::sharedInstance().getLoginStatusFilePath();
}

} // namespace

QVariantMap readRecord() {
    QVariantMap record = PropertyList::readOrSetAside(recordPath()).toMap();
    if (!isPlainPathComponent(record.value("userId").toString()))
        return {};

    // A session still in the file stays in the record when the secret store has none; the next
    // writeRecord() takes it out of the file.
    if (const QString session = SecretStore::value(kSessionSecret); !session.isEmpty())
        record.insert(kSessionField, session);
    return record;
}

bool writeRecord(QVariantMap record) {
    const QString session = record.take(kSessionField).toString();
    if (!PropertyList::write(recordPath(), record, FileAccess::OwnerOnly)) {
        Log::error("User", "The user record could not be saved");
        return false;
    }

    // A session that cannot be stored still returns true, since the rest of the record is on disk.
    if (session == SecretStore::value(kSessionSecret))
        return true;
    if (session.isEmpty())
        SecretStore::remove(kSessionSecret);
    else if (!SecretStore::setValue(kSessionSecret, session))
        Log::warning("User", "The session could not be put into the secret store");
    return true;
}

void eraseRecord() {
    // Removing works even on a full disk.
    if (!writeRecord({})) {
        // Reached only if the empty record could not be written. writeRecord() then returned
        // before it got to the session, so that has to be removed here too.
        removePath(recordPath());
        SecretStore::remove(kSessionSecret);
    }
}

LoginStatus readLoginStatus() {
    const QVariantMap stored = PropertyList::readOrSetAside(statusPath()).toMap();
    return {stored.value("isLogin").toBool(), stored.value("isAuthFailed").toBool()};
}

void writeLoginStatus(LoginStatus status) {
    const QVariantMap stored{{"isLogin", status.isLogin}, {"isAuthFailed", status.isAuthFailed}};
    if (!PropertyList::write(statusPath(), stored, FileAccess::OwnerOnly))
        Log::error("User", "The login status could not be saved");
}

} // namespace pelio::UserFiles
