// The users' shelves. Each keeps the latest record of every book, deletions included, and counts its changes; the
// count is the mark ("t_succ") from which a device asks for news.

#include "server/Site.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace pelio::server {
namespace {

constexpr int kStateOk = 200;
constexpr int kStateUnreadable = 400;
constexpr int kStateUnknownUser = 401;
constexpr int kActionDeleted = 3;
constexpr int kSourceLocal = 11;

class Shelf {
public:
    Shelf(const QJsonObject& stored, QString device)
        : m_entries(stored["entries"].toObject()), m_mark(stored["mark"].toInteger()), m_device(std::move(device)) {}

    QJsonObject stored() const { return {{"entries", m_entries}, {"mark", m_mark}}; }
    qint64 mark() const { return m_mark; }

    void take(const QJsonObject& record) {
        const QString bookId = record["bid"].toString();
        if (bookId.isEmpty() || record["source"] == kSourceLocal)
            return;

        // A record that loses is answered with the winner, as news from no device.
        const QJsonObject known = m_entries.value(bookId)["record"].toObject();
        const bool wins = supersedes(record, known);
        m_entries.insert(
            bookId,
            QJsonObject{{"record", wins ? record : known}, {"mark", ++m_mark}, {"device", wins ? m_device : ""}});
    }

    // What a device that holds `heldBooks` and has heard everything up to `mark` does not know.
    QJsonArray news(qint64 mark, const QJsonArray& heldBooks) const {
        QJsonArray records;
        for (const QJsonValue& entry : m_entries) {
            QJsonObject record = entry["record"].toObject();
            const bool isHeld = heldBooks.contains(record.value("bid"));
            const bool changedElsewhere = entry["mark"].toInteger() > mark && entry["device"] != m_device;
            if (isDeletion(record) ? isHeld : !isHeld || changedElsewhere) {
                record["last_update"] = QString::number(record.value("last_update").toInteger());
                records.append(record);
            }
        }
        return records;
    }

private:
    static bool isDeletion(const QJsonObject& record) { return record["action"] == kActionDeleted; }
    static bool hasPosition(const QJsonObject& record) { return record["percent"].toDouble(-1) >= 0; }

    // The later record counts, except that merely adding a book on another device does not cost the reader's place.
    static bool supersedes(const QJsonObject& record, const QJsonObject& known) {
        if (!isDeletion(record) && !isDeletion(known) && hasPosition(record) != hasPosition(known))
            return hasPosition(record);
        return record["last_update"].toInteger() >= known["last_update"].toInteger();
    }

    QJsonObject m_entries;
    qint64 m_mark;
    QString m_device;
};

Response exchange(Site& site, const Request& request) {
    const QString text = site.protocol().unscramble(request.param("data")).value_or(QString());
    const QJsonObject data = QJsonDocument::fromJson(text.toUtf8()).object();
    if (!data["bookmark"].isArray())
        return Response::json({{"state", kStateUnreadable}});
    const QString userId = data["userid"].toString();
    if (userId != request.param("user_id") || !site.accounts().isCallerGenuine(request))
        return Response::json({{"state", kStateUnknownUser}});

    Shelf shelf(site.store().get("shelves", userId), request.param("imei"));
    const QJsonArray records = data["bookmark"].toArray();
    for (const QJsonValue& record : records)
        shelf.take(record.toObject());
    if (!records.isEmpty())
        site.store().put("shelves", userId, shelf.stored());

    const QJsonArray news =
        data["get_data"] == "1" ? shelf.news(data["t"].toInteger(), data["client_bid_set"].toArray()) : QJsonArray();
    return site.protocol().withScrambledData(
        {{"state", kStateOk}, {"data", QJsonObject{{"t_succ", shelf.mark()}, {"detail", news}}}});
}

} // namespace

void addBookMarkEndpoints(Site& site) {
    site.route("/api/pelioios/act/", exchange);
}

} // namespace pelio::server
