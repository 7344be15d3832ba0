#pragma once

#include <QVariantMap>

// What the user manager keeps on disk.
namespace pelio::UserFiles {

struct LoginStatus {
    bool isLogin = false;
    bool isAuthFailed = false;
};

// The user record. Its "session" lives in the secret store, the rest in a file that only the owner can read.
// A record whose id could not name a directory reads as empty.
QVariantMap readRecord();
bool writeRecord(QVariantMap record);
void eraseRecord();

LoginStatus readLoginStatus();
void writeLoginStatus(LoginStatus status);

} // namespace pelio::UserFiles
