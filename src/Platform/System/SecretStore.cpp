#include "Platform/System/SecretStore.h"

#include "Platform/System/AppPaths.h"
#include "Platform/System/Desktop.h"
#include "Platform/System/PropertyList.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <mutex>

// All secrets form one property list, which is one keyring entry or one file. Once the file exists it stays the home
// of the secrets, so that a keyring that comes and goes cannot change the device's identity.
namespace pelio::SecretStore {
namespace {

constexpr int kKeyringTimeoutMs = 60'000; // it may be asking the user for a password
const char* const kKeyringService = "pelio";

std::recursive_mutex mutex;

QString filePath() {
    return AppPaths::preferences() + "/Secrets.plist";
}

bool usesKeyring() {
    return !AppPaths::hasCustomDataRoot() && !QFile::exists(filePath()) && desktopOffers("org.freedesktop.secrets");
}

// Gives nothing when the keyring refused or did not answer.
template <class Job>
std::optional<QString> runKeyringJob(Job* job) {
    std::optional<QString> answer;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound) {
            answer = QString();
            if constexpr (std::is_same_v<Job, QKeychain::ReadPasswordJob>)
                answer = job->textData();
        }
        loop.quit();
    });
    QTimer::singleShot(kKeyringTimeoutMs, &loop, &QEventLoop::quit);
    job->setKey("secrets");
    job->start(); // the job deletes itself
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return answer;
}

struct Secrets {
    QVariantMap values;
    bool inKeyring = false;
};

Secrets load() {
    if (usesKeyring()) {
        if (const auto stored = runKeyringJob(new QKeychain::ReadPasswordJob(kKeyringService)))
            return {PropertyList::parse(stored->toUtf8()).toMap(), true};
    }
    return {PropertyList::readOrSetAside(filePath()).toMap(), false};
}

Secrets& secrets() {
    static auto* loaded = new Secrets(load());
    return *loaded;
}

bool save() {
    if (secrets().inKeyring) {
        auto* job = new QKeychain::WritePasswordJob(kKeyringService);
        job->setTextData(QString::fromUtf8(*PropertyList::serialize(secrets().values)));
        secrets().inKeyring = runKeyringJob(job).has_value();
    }
    return secrets().inKeyring || PropertyList::write(filePath(), secrets().values, FileAccess::OwnerOnly);
}

} // namespace

QString value(const QString& key) {
    const std::lock_guard lock(mutex);
    return secrets().values.value(key).toString();
}

bool setValue(const QString& key, const QString& secret) {
    const std::lock_guard lock(mutex);
    secrets().values.insert(key, secret);
    return save();
}

void remove(const QString& key) {
    const std::lock_guard lock(mutex);
    if (secrets().values.remove(key) > 0)
        save();
}

} // namespace pelio::SecretStore
