#pragma once

#include <QList>
#include <QString>

namespace pelio {

// Changes the address of every request that does not ignore the filters.
class PLVUrlFilter {
public:
    virtual ~PLVUrlFilter() = default;
    virtual QString filterUrl(const QString& url) const = 0;
};

class PLVNetworkConfig {
public:
    static PLVNetworkConfig& sharedInstance();

    // Serves requests that have no base address of their own.
    void setBaseUrl(const QString& url) { m_baseUrl = url; }
    const QString& baseUrl() const { return m_baseUrl; }

    // The filter must live as long as the process. Adding it again changes nothing.
    void addUrlFilter(const PLVUrlFilter& filter);
    const QList<const PLVUrlFilter*>& urlFilters() const { return m_filters; }

private:
    PLVNetworkConfig() = default;

    QString m_baseUrl;
    QList<const PLVUrlFilter*> m_filters;
};

} // namespace pelio
