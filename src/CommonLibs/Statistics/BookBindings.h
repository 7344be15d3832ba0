#pragma once

#include <QVariantMap>

#include <optional>

namespace pelio {

// Per user and book: the source id that the store reported last, and the one bound when the user took the book up.
// Empty ids make every operation do nothing.
class BookBindings {
public:
    struct Sources {
        QString bound;
        QString latest;
    };

    explicit BookBindings(QString path) : m_path(std::move(path)) {}

    // In memory until the next save.
    void cache(const QString& bookID, const QString& rid, const QString& userId);
    // A book is bound once; later sources do not bind it again.
    void bind(const QString& bookID, const QString& userId);
    void unbind(const QString& bookID, const QString& userId);
    // Nothing for a book that is not bound.
    std::optional<Sources> sources(const QString& bookID, const QString& userId);
    void save();

private:
    QVariantMap& entries();

    QString m_path;
    std::optional<QVariantMap> m_entries;
    bool m_hasUnsavedChanges = false;
};

} // namespace pelio
