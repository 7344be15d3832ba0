/*
 * Builds addresses, form bodies and public query pieces from request parameters, and posts forms
 * to the payment hosts. postWithHost() joins host and path, encodes the parameters and hands the
 * reply to one of two handlers. The functions keep no state between calls.
 */
#include "Modules/Payment/PelioNetWorkManager.h"

#include "Modules/Payment/PelioPayUtil.h"

#include <QPointer>
#include <QUrl>

namespace pelio::PelioNetWorkManager {

QString urlFor(const QString& host, const QString& apiPath) {
    // Spaces around a configured host would hide its scheme from the test below, so they go first.
    const QString trimmed = host.trimmed();
    // A host that names https keeps it, with its certificate checked; only a bare host is taken to mean http.
    const bool hasScheme =
        trimmed.startsWith("http://", Qt::CaseInsensitive) || trimmed.startsWith("https://", Qt::CaseInsensitive);
    QString url = hasScheme ? trimmed : "http://" + trimmed;
    if (url.endsWith('/') && apiPath.startsWith('/'))
        url.chop(1);
    return url + (apiPath.startsWith('/') ? apiPath : "/" + apiPath);
}

QByteArray formBody(const RequestParams& params) {
    QByteArrayList pairs;
    // Keys and values are both escaped, so a "&" or "=" inside a value cannot split the pair, and
    // the "+" of Base64 text goes out as "%2B" instead of being read as a space.
    for (auto it = params.begin(); it != params.end(); ++it)
        pairs.append(QUrl::toPercentEncoding(it.key()) + "=" + QUrl::toPercentEncoding(it.value()));
    return pairs.join('&');
}

QString urlEncode(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString urlParametersStringFromParameters(const RequestParams& params) {
    static const QStringList kPublicParams{"imei", "sn", "user_id"};
    QString pieces;
    for (auto it = params.begin(); it != params.end(); ++it) {
        // Other parameters are left out, which keeps them from showing up in a URL.
        if (kPublicParams.contains(it.key()))
            pieces += "&" + it.key() + "=" + urlEncode(it.value());
    }
    return pieces;
}

QString appendingStaticParamsWithOriginUrl(const QString& url, const RequestParams& params) {
    const QString pieces = urlParametersStringFromParameters(params);
    if (pieces.isEmpty())
        return url;
    // The pieces start with "&". Given "&sn=7", a URL that already has a query gets it as it is,
    // and one without gets "?sn=7", with mid(1) dropping the "&".
    return url.contains('?') ? url + pieces : url + "?" + pieces.mid(1);
}

void postWithHost(const QString& host, const QString& apiPath, const RequestParams& params, const QObject* owner,
                  std::function<void(const QByteArray& body)> success,
                  std::function<void(const HttpReply& reply)> failure) {
    const QString url = urlFor(host, apiPath);
    // Without a host nothing can be sent; the failure handler still tells the caller, on a later turn.
    if (QUrl(url).host().isEmpty())
        PelioPayLog::write("网络请求失败，无法生成NetworkOperation,请检查请求参数");
    else
        PelioPayLog::write(QString("Post请求开始，路径为: %1%2").arg(host, apiPath));
    PelioPayLog::write("请求参数(encode之前)为:" + PelioPayLog::describe(params));

    QPointer<const QObject> guard(owner);
    new HttpExchange({.url = url, .method = "POST", .form = formBody(params), .timeout = kTimeout},
                     [url, guard, hadOwner = owner != nullptr, success = std::move(success),
                      failure = std::move(failure)](const HttpReply& reply) {
                         // The guard is null both for an owner that has gone and for a call made
                         // without one. hadOwner tells the two apart, so that calls without an
                         // owner still get their reply.
                         if (hadOwner && !guard)
                             return;
                         if (reply.isSuccess())
                             return success(reply.body);
                         PelioPayLog::write(QString("请求失败,错误信息: completedOperation = POST %1,error = %2")
                                                .arg(QUrl(url).path(), reply.error));
                         failure(reply);
                     });
}

} // namespace pelio::PelioNetWorkManager
