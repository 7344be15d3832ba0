/*
 * Builds the paths of the sign-in files under the file manager's directory. The two parent
 * directories are made on the way, while a bundle's ZIP and its own directory are only named.
 */
#include "Modules/SignIn/Manager/SignInPaths.h"

#include "CommonLibs/Files/PLVFileManager.h"
#include "Platform/System/Files.h"

#include <QDir>

namespace pelio::SignInPaths {
namespace {

QString madeDirectory(const QString& name) {
    const QString path = QDir(PLVFileManager::sharedInstance().vadavIzudidDir()).filePath(name);
    // mkpath accepts a directory that already exists, so every call can repeat it.
    QDir().mkpath(path);
    return path;
}

} // namespace

QString signInDir() {
    return madeDirectory("signIn");
}

QString signInMoreDir() {
    return madeDirectory("signInMore");
}

QString prizeInfoPath() {
    return QDir(signInMoreDir()).filePath("prizeinfo.data");
}

QString bundleZipPath(const QString& version) {
    return isPlainPathComponent(version) ? QDir(signInDir()).filePath(version + ".zip") : QString();
}

QString bundleDirectory(const QString& version) {
    return isPlainPathComponent(version) ? QDir(signInDir()).filePath(version) : QString();
}

} // namespace pelio::SignInPaths
