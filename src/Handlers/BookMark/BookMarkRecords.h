#pragma once

#include <QJsonArray>
#include <QSet>
#include <QString>

// The shelf and its reading positions in the bookmark server's terms.
namespace pelio::BookMarkRecords {

// What the server has not been told yet: changed books in shelf order, then deletions.
QJsonArray pending();

// Ends the flags and deletions that `sent` carried and that are still as they were sent. Gives the ids of the books
// that have changed since; the server's word on those is out of date.
QSet<QString> settle(const QJsonArray& sent);

// Applies the server's records, but for the books in `skipped`, and stores what they change.
void merge(const QJsonArray& records, const QSet<QString>& skipped);

} // namespace pelio::BookMarkRecords
