#pragma once

#include "server/Messages.h"
#include "server/Store.h"

#include <functional>
#include <optional>

namespace pelio::server {

// Where the server's rows name a reader's id: as the whole id of a row, before the first "/" of it, or as a member of
// its body. A new reader never takes an id that a kept row names: once a damaged database has lost an account's own
// row, what the others keep under its id (its wallet, its purchases, the phone still logged in as it) would otherwise
// pass to a stranger.
inline constexpr const char* kReaderIdCollections[] = {"users",      "wallets", "members",        "coupons",
                                                       "buyRecords", "signIn",  "couponDelivery", "shelves"};
inline constexpr const char* kReaderIdPrefixCollections[] = {"purchases",      "billLines",   "buyLogLines",
                                                             "commentReplies", "walletLines", "bought"};
struct ReaderIdMember {
    const char* collection;
    const char* path;
    // Whether the check for a free id looks here too. The others name only readers whose bills name them as well.
    bool isLookedUp;
};
inline constexpr ReaderIdMember kReaderIdMembers[] = {
    {"devices", "user", true},
    {"devices", "visitor", true},
    {"outsideLogins", "user", false},
    {"creditedReceipts", "userId", false},
};

struct Account {
    QString id;
    QString phone;
    QString email;
    QString nickName;
    QString gender;
    QString birthday;
    QString avatarUrl;
    // The ids at outside platforms, by their "tptype".
    Fields outsideIds;
    QString passwordSalt;
    QString passwordHash;

    // There is no way to log in to it.
    bool isVisitor() const { return phone.isEmpty() && email.isEmpty() && outsideIds.isEmpty(); }
    // Both take the digest that the app sends in place of a password.
    void setPassword(const QString& digest);
    bool hasPassword(const QString& digest) const;
};

// Users, and who is logged in on which device. A device is named by its "imei".
class Accounts {
public:
    static constexpr qint64 kFirstUserId = 9001;

    explicit Accounts(Store& store) : m_store(store) {}

    // Readies the lookups by phone, e-mail address, outside id and device owner, for data kept before them too.
    void prepare();

    // A saved visitor with the next id.
    Account create();
    // The next new reader takes this id, or the first free one after it.
    void setNextUserId(qint64 id);
    // For a server laid out beforehand with rows of a reader who is yet to come, as a test lays one out: the next new
    // reader takes exactly this id, although those rows name it. Held in memory only, so no stored data can ask for it.
    void giveNextReaderId(qint64 id) { m_givenId = id; }
    void save(const Account& account);

    std::optional<Account> find(const QString& userId) const;
    // By phone number or e-mail address.
    std::optional<Account> findByName(const QString& name) const;
    std::optional<Account> findByOutsideId(const QString& platform, const QString& outsideId) const;

    // The device's visitor: the same one every time, until that has become an account. The serial of the device that
    // asked for it first, when given, is kept with it as a login's is.
    Account visitorOf(const QString& device, const QString& serial = {});

    // Gives the new session. The device's serial, when given, is kept with the login.
    QString logIn(const QString& device, const QString& userId, const QString& serial = {});
    // Does nothing when somebody else is logged in on the device.
    void logOut(const QString& device, const QString& userId);
    // Ends the user's logins on all devices but the one named.
    void logOutEverywhere(const QString& userId, const QString& exceptDevice = {});
    std::optional<Account> loggedInUser(const QString& device) const;
    QString sessionOf(const QString& device) const;
    // Whether the device's login was made with this serial. One made without a serial has lapsed.
    bool isLoginOf(const QString& device, const QString& serial) const;
    // The account logged in on the device with this serial, when it is the one named: what only that reader may see or
    // change goes to nobody else. The user id alone travels with every request and is not enough.
    std::optional<Account> signedInAs(const QString& device, const QString& serial, const QString& userId) const;

    // Whether the request's "user_id" is the visitor of its device or is logged in there, with the serial ("sn") of
    // that login: the device's id alone is no proof, as it travels in every address. A login without a serial answers
    // as one that has lapsed.
    bool isCallerGenuine(const Request& request) const;

private:
    // Whether an account, or money or records kept under its id, already have the id.
    bool isTaken(const QString& userId);
    // The first account whose member at `path` is `value` (in either case when `folded`) and that `matches`.
    std::optional<Account> findFirst(const QString& path, const QString& value, bool folded,
                                     const std::function<bool(const Account&)>& matches) const;

    Store& m_store;
    std::optional<qint64> m_givenId;
};

} // namespace pelio::server
