#pragma once

#include "Platform/System/Clock.h"

#include <QJsonObject>
#include <QStringList>

namespace pelio {

class PLVWebViewController;

// The methods that the product's pages call on the app; docs/pages.md lists them. An argument is the JSON text of an
// object. Main thread only.
class PLVJSExportManager {
public:
    static constexpr const char* kScriptName = "anPelioForPlWebJS";

    static PLVJSExportManager& sharedInstance();

    static QStringList methodNames();
    // Runs a method for the page that `page` shows. Undefined for a method without a result, or an unknown one.
    QJsonValue call(PLVWebViewController& page, const QString& method, const QString& argument);

    // The common request parameters as JSON text.
    static QString getAppInfo();
    // The book that a page named last.
    QString bookId() const { return m_bookId; }

    struct Call; // a page and its parsed argument

private:
    using Method = std::function<QJsonValue(PLVJSExportManager&, const Call&)>;

    PLVJSExportManager() = default;

    static const QMap<QString, Method>& methods();

    // The call's book id, which is remembered unless it is empty.
    QString noteBookId(const Call& call);

    void openAppWebPage(const Call& call);
    void openAppBookCover(const Call& call);
    void openAppBookCatalog(const Call& call);
    void addAppBookMark(const Call& call);
    void callAppBookCoverFinsh(const Call& call);
    QString getPelioBookMark(const Call& call);
    QString getDownloadBookInfo(const Call& call);

    QString m_bookId;
    Timer m_webClickGuard;
};

} // namespace pelio
