/*
 * Keeps accounts, the devices they are used on and the rows that lead from outside ids to
 * accounts, all as JSON objects in one store. A device's row holds two separate bonds: the visitor
 * made for it, and the reader logged in on it with a session and a serial. Lookups read the
 * account's own row in the end, so an index row left behind does not decide by itself. The check
 * of a request ties the account it names to the device it comes from, by whichever bond fits that
 * account.
 */
#include "server/Accounts.h"

#include "server/MoneyTrail.h"

#include <QPasswordDigestor>
#include <QUuid>

namespace pelio::server {

namespace {

constexpr const char* kUsers = "users";
constexpr const char* kDevices = "devices";
constexpr const char* kCounters = "counters";
// Which account an outside platform's id belongs to, under the platform and the id.
constexpr const char* kOutsideLogins = "outsideLogins";

// The separator keeps pairs apart that would otherwise run together, such as "ab" with "c" and "a"
// with "bc".
QString outsideLoginId(const QString& platform, const QString& outsideId) {
    return platform + QChar(0x1f) + outsideId;
}

// Both reading and saving walk this table. A text field missing here would be lost on the next
// save, and a renamed key would read back as empty from rows already stored.
constexpr std::pair<const char*, QString Account::*> kTextFields[] = {
    {"id", &Account::id},
    {"phone", &Account::phone},
    {"email", &Account::email},
    {"nickName", &Account::nickName},
    {"gender", &Account::gender},
    {"birthday", &Account::birthday},
    {"avatarUrl", &Account::avatarUrl},
    {"passwordSalt", &Account::passwordSalt},
    {"passwordHash", &Account::passwordHash},
};

// 32 hexadecimal digits, without braces or dashes.
QString randomToken() {
    return QUuid::createUuid().toString(QUuid::Id128);
}

// The result is 64 hexadecimal digits. Stored hashes hold only for these iterations, this size and
// this algorithm; a change to one of them makes every password kept so far fail.
QString hashOf(const QString& digest, const QString& salt) {
    constexpr int kIterations = 10000;
    constexpr int kHashSize = 32;
    const QByteArray hash = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, digest.toUtf8(),
                                                               salt.toUtf8(), kIterations, kHashSize);
    return QString::fromLatin1(hash.toHex());
}

Account accountFrom(const QJsonObject& stored) {
    Account account;
    for (const auto& [name, field] : kTextFields)
        account.*field = stored[name].toString();

    const QJsonObject outsideIds = stored["outsideIds"].toObject();
    for (const QString& platform : outsideIds.keys())
        account.outsideIds.insert(platform, outsideIds[platform].toString());
    return account;
}

} // namespace

// A fresh salt each time, so the same password set twice leaves different hashes. The account has
// to be saved afterwards.
void Account::setPassword(const QString& digest) {
    passwordSalt = randomToken();
    passwordHash = hashOf(digest, passwordSalt);
}

// An account without a password has an empty hash, which no derived hash of 64 digits can equal.
bool Account::hasPassword(const QString& digest) const {
    return !digest.isEmpty() && passwordHash == hashOf(digest, passwordSalt);
}

// A given id is used once, and only if no account has it; otherwise the counter decides. With the
// counter at 57 and both 57 and 58 taken, the account gets 59 and the counter goes to 60.
Account Accounts::create() {
    qint64 id = m_store.get(kCounters, kUsers)["next"].toInteger(kFirstUserId);
    if (m_givenId && !find(QString::number(*m_givenId)))
        id = *m_givenId;
    else
        while (isTaken(QString::number(id)))
            ++id;
    m_givenId.reset();
    setNextUserId(id + 1);

    const Account account{.id = QString::number(id)};
    save(account);
    return account;
}

// An id counts as taken while anything is still kept under it, even without an account, since a
// new reader with that id would come into the old one's data.
bool Accounts::isTaken(const QString& userId) {
    for (const char* collection : kReaderIdCollections)
        if (!m_store.get(collection, userId).isEmpty())
            return true;
    // The slash ends the id, so that 12 does not match rows of 123.
    for (const char* collection : kReaderIdPrefixCollections)
        if (!m_store.withPrefix(collection, userId + u'/').isEmpty())
            return true;
    for (const auto& [collection, path, isLookedUp] : kReaderIdMembers)
        if (isLookedUp && !m_store.where(collection, path, userId).isEmpty())
            return true;
    // Every change of a wallet left a line in the ledger, which rebuilds a wallet whose row was lost.
    return MoneyTrail(m_store).hasWalletLines(userId);
}

void Accounts::setNextUserId(qint64 id) {
    m_store.put(kCounters, kUsers, {{"next", id}});
}

// Writes the whole row anew. Rows for outside ids that the account has dropped are not removed
// here; findByOutsideId sees through them.
void Accounts::save(const Account& account) {
    QJsonObject outsideIds;
    for (const auto& [platform, outsideId] : account.outsideIds.asKeyValueRange())
        outsideIds.insert(platform, outsideId);

    QJsonObject stored{{"outsideIds", outsideIds}};
    for (const auto& [name, field] : kTextFields)
        stored.insert(name, account.*field);
    m_store.put(kUsers, account.id, stored);
    for (const auto& [platform, outsideId] : account.outsideIds.asKeyValueRange())
        m_store.put(kOutsideLogins, outsideLoginId(platform, outsideId), {{"user", account.id}});
}

void Accounts::prepare() {
    m_store.index(kUsers, "phone");
    m_store.index(kUsers, "email", true);
    for (const auto& [collection, path, isLookedUp] : kReaderIdMembers)
        if (isLookedUp)
            m_store.index(collection, path);
    // Accounts kept before the outside ids had rows of their own.
    if (m_store.get(kCounters, kOutsideLogins).value("made").toBool())
        return;
    // Saving an account again writes its outside id rows. The mark comes last, so a run that was
    // cut short starts over, which does no harm as the same rows are written.
    for (const QJsonValue stored : m_store.all(kUsers))
        save(accountFrom(stored.toObject()));
    m_store.put(kCounters, kOutsideLogins, {{"made", true}});
}

std::optional<Account> Accounts::find(const QString& userId) const {
    const QJsonObject stored = m_store.get(kUsers, userId);
    if (stored.isEmpty())
        return std::nullopt;
    return accountFrom(stored);
}

// `folded` widens the store's search, and `matches` has the last word on each account found.
std::optional<Account> Accounts::findFirst(const QString& path, const QString& value, bool folded,
                                           const std::function<bool(const Account&)>& matches) const {
    if (value.isEmpty())
        return std::nullopt;
    // The oldest account first, as the ids go.
    QList<Account> found;
    for (const auto& [id, stored] : m_store.where(kUsers, path, value, folded)) {
        if (Account account = accountFrom(stored); matches(account))
            found.append(account);
    }
    const auto first = std::ranges::min_element(found, [](const Account& a, const Account& b) {
        // Ids are decimal text, so the shorter one is the smaller: 9 comes before 10, which a
        // plain text comparison would turn round.
        return a.id.size() != b.id.size() ? a.id.size() < b.id.size() : a.id < b.id;
    });
    return first == found.end() ? std::nullopt : std::optional(*first);
}

// A phone number wins over an email. The email is compared once more here, so what counts as equal
// is Qt's case folding, not the store's.
std::optional<Account> Accounts::findByName(const QString& name) const {
    if (auto byPhone = findFirst("phone", name, false, [](const Account&) { return true; }))
        return byPhone;
    return findFirst("email", name, true,
                     [&](const Account& account) { return account.email.compare(name, Qt::CaseInsensitive) == 0; });
}

std::optional<Account> Accounts::findByOutsideId(const QString& platform, const QString& outsideId) const {
    if (outsideId.isEmpty())
        return std::nullopt;
    // The row may be left from an id that the account no longer has.
    const auto account =
        find(m_store.get(kOutsideLogins, outsideLoginId(platform, outsideId)).value("user").toString());
    if (!account || account->outsideIds.value(platform) != outsideId)
        return std::nullopt;
    return account;
}

// The same visitor comes back as long as its account exists and is still a visitor. Otherwise a
// new one takes its place in the device's row, and the login fields there are left alone.
Account Accounts::visitorOf(const QString& device, const QString& serial) {
    QJsonObject record = m_store.get(kDevices, device);
    if (const auto known = find(record.value("visitor").toString()); known && known->isVisitor())
        return *known;

    const Account visitor = create();
    record["visitor"] = visitor.id;
    // An earlier visitor's serial must not stay beside the new id, or isCallerGenuine would hold
    // the new visitor to it.
    if (serial.isEmpty())
        record.remove("visitorSerial");
    else
        record["visitorSerial"] = serial;
    m_store.put(kDevices, device, record);
    return visitor;
}

// Replaces whoever was logged in on the device, and makes the former session void. The visitor's
// fields stay, so the device can fall back to its visitor.
QString Accounts::logIn(const QString& device, const QString& userId, const QString& serial) {
    const QString session = randomToken();
    QJsonObject record = m_store.get(kDevices, device);
    record["user"] = userId;
    record["session"] = session;
    // Without this the serial of the login before would vouch for this one.
    if (serial.isEmpty())
        record.remove("serial");
    else
        record["serial"] = serial;
    m_store.put(kDevices, device, record);
    return session;
}

void Accounts::logOut(const QString& device, const QString& userId) {
    QJsonObject record = m_store.get(kDevices, device);
    // take() removes the user from the local copy only. If somebody else is logged in, nothing is
    // written and that login stands.
    if (record.take("user") != userId)
        return;

    record.remove("session");
    record.remove("serial");
    m_store.put(kDevices, device, record);
}

// An empty `exceptDevice` spares no device that has a name.
void Accounts::logOutEverywhere(const QString& userId, const QString& exceptDevice) {
    for (const auto& [device, record] : m_store.where(kDevices, "user", userId)) {
        if (device != exceptDevice)
            logOut(device, userId);
    }
}

std::optional<Account> Accounts::loggedInUser(const QString& device) const {
    return find(m_store.get(kDevices, device).value("user").toString());
}

QString Accounts::sessionOf(const QString& device) const {
    return m_store.get(kDevices, device).value("session").toString();
}

bool Accounts::isLoginOf(const QString& device, const QString& serial) const {
    // A login kept before serials were has lapsed: its device's id alone, which leaks through backups, logs and sold
    // phones, proves nothing. Its reader logs in again, which keeps the serial.
    const QJsonValue kept = m_store.get(kDevices, device).value("serial");
    return kept.isString() && !kept.toString().isEmpty() && kept.toString() == serial;
}

// All three must hold: the device has a login, it is this user's, and the serial is the one kept
// with it.
std::optional<Account> Accounts::signedInAs(const QString& device, const QString& serial, const QString& userId) const {
    auto account = loggedInUser(device);
    if (!account || account->id != userId || !isLoginOf(device, serial))
        return std::nullopt;
    return account;
}

// The request names its account itself, so the name counts only if the device's row agrees. A
// visitor is matched with the visitor's fields and any other account with the login's, so a
// visitor's serial does not serve for a login.
bool Accounts::isCallerGenuine(const Request& request) const {
    const auto caller = find(request.param("user_id"));
    const QJsonObject device = m_store.get(kDevices, request.param("imei"));
    if (!caller)
        return false;
    // A visitor made before serials were has nothing but its device to be known by, and no login to make again.
    if (caller->isVisitor()) {
        const QJsonValue serial = device.value("visitorSerial");
        return device["visitor"] == caller->id && (serial.isUndefined() || serial.toString() == request.param("sn"));
    }
    return device["user"] == caller->id && isLoginOf(request.param("imei"), request.param("sn"));
}

} // namespace pelio::server
