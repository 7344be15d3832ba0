/*
 * Keeps source ids in a map backed by a property list, read on first use. `cache` writes the plain
 * key, `bind` moves that value to the "_bind" key, and a later `cache` fills the plain key again,
 * which lets `sources` return both. Cached ids reach the disk with the next save.
 */
#include "CommonLibs/Statistics/BookBindings.h"

#include "Platform/System/PropertyList.h"

namespace pelio {
namespace {

QString latestKey(const QString& bookID, const QString& userId) {
    return userId + '_' + bookID;
}

QString boundKey(const QString& bookID, const QString& userId) {
    // User 7 and book 42 give "7_42" and "7_42_bind".
    return latestKey(bookID, userId) + "_bind";
}

} // namespace

void BookBindings::cache(const QString& bookID, const QString& rid, const QString& userId) {
    if (bookID.isEmpty() || rid.isEmpty() || userId.isEmpty())
        return;
    entries().insert(latestKey(bookID, userId), rid);
    m_hasUnsavedChanges = true;
}

void BookBindings::bind(const QString& bookID, const QString& userId) {
    const QString latest = latestKey(bookID, userId);
    const QString bound = boundKey(bookID, userId);
    if (entries().contains(bound) || !entries().contains(latest))
        return;
    entries().insert(bound, entries().take(latest));
    m_hasUnsavedChanges = true;
    save();
}

void BookBindings::unbind(const QString& bookID, const QString& userId) {
    // Added rather than joined with ||, which would skip the second removal once the first
    // succeeds.
    if (entries().remove(latestKey(bookID, userId)) + entries().remove(boundKey(bookID, userId)) > 0)
        m_hasUnsavedChanges = true;
    save();
}

std::optional<BookBindings::Sources> BookBindings::sources(const QString& bookID, const QString& userId) {
    const QString bound = entries().value(boundKey(bookID, userId)).toString();
    if (bound.isEmpty())
        return std::nullopt;
    return Sources{bound, entries().value(latestKey(bookID, userId), bound).toString()};
}

void BookBindings::save() {
    // After a failed write the flag stays set, so the next save tries again.
    if (m_hasUnsavedChanges && PropertyList::write(m_path, entries()))
        m_hasUnsavedChanges = false;
}

QVariantMap& BookBindings::entries() {
    if (!m_entries)
        m_entries = PropertyList::readOrSetAside(m_path).toMap();
    return *m_entries;
}

} // namespace pelio
