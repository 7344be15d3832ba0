#include "CommonLibs/Network/Urls.h"

#include "CommonLibs/Utilities/Text.h"

namespace pelio {

QString withScheme(const QString& address) {
    // A "://" further in belongs to the query.
    constexpr int kLongestScheme = 10;

    const qsizetype separator = address.indexOf("://");
    if (address.isEmpty() || (separator >= 0 && separator <= kLongestScheme))
        return address;
    return "http://" + address;
}

QString encodedQuery(const RequestParams& params) {
    QStringList pairs;
    for (const auto& [name, value] : params.asKeyValueRange())
        pairs.append(urlEncoded(name) + u'=' + urlEncoded(value));
    return pairs.join(u'&');
}

QString appendingQuery(const QString& url, const QString& query) {
    if (url.isEmpty() || query.isEmpty())
        return url;

    QString head = url.section(u'#', 0, 0);
    const QString fragment = url.sliced(head.size());
    if (!head.contains(u'?'))
        head += u'?';
    else if (!head.endsWith(u'?') && !head.endsWith(u'&'))
        head += u'&';
    return head + query + fragment;
}

} // namespace pelio
