#include "server/Site.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <atomic>
#include <cmath>

namespace pelio::server {
namespace {

constexpr const char* kAppKey = "pelio";
constexpr const char* kChannel = "K5917243";
constexpr const char* kSessionCookie = "psession";

// The picture question: the question shows one of four figures, and each answer picture shows one of them, so the
// reader can tell which answer is meant.
QByteArray figurePicture(int figure) {
    constexpr int kSide = 120;
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xf4f1ea));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x333333), 4));
        const QRectF box(24, 24, kSide - 48, kSide - 48);
        switch ((figure - 1) % PartnerPlatform::kAnswers) {
        case 0:
            painter.setBrush(QColor(0xe2574c));
            painter.drawEllipse(box);
            break;
        case 1:
            painter.setBrush(QColor(0x3f8fd2));
            painter.drawRect(box);
            break;
        case 2: {
            painter.setBrush(QColor(0x5cb85c));
            painter.drawPolygon(QPolygonF({QPointF(box.center().x(), box.top()), box.bottomRight(), box.bottomLeft()}));
            break;
        }
        default: {
            painter.setBrush(QColor(0xf0ad4e));
            QPainterPath star;
            for (int point = 0; point < 10; ++point) {
                const double radius = point % 2 == 0 ? box.width() / 2 : box.width() / 5;
                const double angle = M_PI / 2 + point * M_PI / 5;
                const QPointF at(box.center().x() + radius * std::cos(angle),
                                 box.center().y() - radius * std::sin(angle));
                point == 0 ? star.moveTo(at) : star.lineTo(at);
            }
            star.closeSubpath();
            painter.drawPath(star);
        }
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

PartnerPlatform::Book sampleBook() {
    PartnerPlatform::Book book{.id = "m100", .ownId = "5001", .name = "云间书", .author = "沈行舟"};
    for (int n = 1; n <= 30; ++n) {
        const QString cid = QString::number(1000 + n);
        book.chapters.append({.cid = cid,
                              .name = QString("第%1章 山雨").arg(n),
                              .tome = n <= 12 ? "上卷 初入" : "下卷 归途",
                              .price = n == 1 ? 0 : 12,
                              .text = QString("　　第%1章的正文从这里开始。雨落在青瓦上，沈行舟推开了那扇门。\n"
                                              "　　远山如黛，云气在檐下慢慢散开。")
                                          .arg(n)});
    }
    return book;
}

PartnerPlatform::Book wholeBook() {
    PartnerPlatform::Book book{.id = "m200", .ownId = "5002", .name = "长河", .author = "林照", .wholePrice = 300};
    for (int n = 1; n <= 5; ++n)
        book.chapters.append({.cid = QString::number(2000 + n),
                              .name = QString("第%1章 渡口").arg(n),
                              .tome = "正文",
                              .price = 1,
                              .text = QString("　　长河第%1章。渡口的灯亮了一夜。").arg(n)});
    return book;
}

// Sold in twenties only, at seven hundredths a chapter.
PartnerPlatform::Book twentiesBook() {
    PartnerPlatform::Book book{.id = "m300", .ownId = "5003", .name = "远山", .author = "周见", .batchSizes = {20}};
    for (int n = 1; n <= 25; ++n)
        book.chapters.append({.cid = QString::number(3000 + n),
                              .name = QString("第%1章 远行").arg(n),
                              .tome = "正文",
                              .price = n == 1 ? 0 : 7,
                              .text = QString("　　远山第%1章。山路一直向北。").arg(n)});
    return book;
}

QJsonArray catalogue(const PartnerPlatform::Book& book) {
    QJsonArray entries;
    for (const auto& chapter : book.chapters) {
        QJsonObject entry{
            {"cid", chapter.cid}, {"chapterName", chapter.name}, {"feeType", chapter.price > 0 ? "1" : "0"}};
        if (!chapter.tome.isEmpty())
            entry["tomeName"] = chapter.tome;
        entries.append(entry);
    }
    return entries;
}

QString cookie(const Request& request, const QString& name) {
    for (const QString& pair : request.headers.value("cookie").split(u';')) {
        const QString trimmed = pair.trimmed();
        if (trimmed.startsWith(name + u'='))
            return trimmed.sliced(name.size() + 1);
    }
    return {};
}

Response withSession(Response response, const QString& token) {
    response.headers.insert("Set-Cookie", QString("%1=%2; Path=/; HttpOnly").arg(kSessionCookie, token));
    return response;
}

Response redirect(const QString& location) {
    Response response = Response::html("<html><body>moved</body></html>");
    response.status = 302;
    response.headers.insert("Location", location);
    return response;
}

Response signInPage(Site& site) {
    return redirect(site.partnerUrl("/sso/auth?cm=" + QString(kChannel)));
}

// Whether the request carries the whole login of its "user_id": its device ("imei") and the serial ("sn") of the
// login there. Only then does the reader get a partner token, with which the partner spends the reader's balance.
bool provesLogin(Site& site, const Request& request) {
    return site.accounts().isCallerGenuine(request);
}

// The user of a request that carries the signed session query.
std::optional<QString> sessionUser(Site& site, const Request& request) {
    const QString token = request.param("third_accesstoken");
    const QString expected = md5Hex(kAppKey + token + kChannel + site.protocol().key("partnerClientSecret")).toUpper();
    if (request.param("appkey") != kAppKey || request.param("sign_code") != expected)
        return std::nullopt;
    return site.partner().userOfToken(token);
}

// The user of a request that carries the session cookie, or else the session query.
std::optional<QString> cookieUser(Site& site, const Request& request) {
    if (auto user = site.partner().userOfToken(cookie(request, kSessionCookie)))
        return user;
    return sessionUser(site, request);
}

QString pageLink(const QString& path, const Request& request) {
    QUrlQuery query;
    for (const auto& [key, value] : request.query.asKeyValueRange())
        query.addQueryItem(key, QString::fromUtf8(QUrl::toPercentEncoding(value)));
    return path + u'?' + query.toString(QUrl::FullyEncoded);
}

// Its messages are in the reader's language.
QJsonObject chapterPage(Site& site, const Request& request, const QString& user, const QString& bookId,
                        const QString& cid) {
    PartnerPlatform& partner = site.partner();
    const PartnerPlatform::Book* book = partner.book(bookId);
    const auto chapter = book ? std::ranges::find(book->chapters, cid, &PartnerPlatform::Chapter::cid)
                              : decltype(book->chapters.cend()){};
    if (!book || chapter == book->chapters.cend())
        return {{"code", "404"}, {"msg", request.say("章节不存在", "No such chapter")}};

    if (chapter->price == 0 || partner.hasBought(user, bookId, cid))
        return {{"showName", chapter->name}, {"content", chapter->text}};

    const QString link = QString("/r/u/purchase?bid=%1&cid=%2&n=").arg(bookId, cid);
    if (book->wholePrice > 0) {
        QJsonArray answers;
        for (int n = 1; n <= PartnerPlatform::kAnswers; ++n)
            answers.append(
                QJsonObject{{QString("PicUrl%1").arg(n), QString("/r/v/%1/a%2.png").arg(bookId).arg(n)},
                            {QString("submitUrl%1").arg(n), QString("/r/u/answer?bid=%1&a=%2").arg(bookId).arg(n)}});
        return {{"showName", book->name},
                {"orderMsg", request.say("请选择与图中相同的图案", "Choose the picture that matches the one above")},
                {"orderUrl", link + "0"},
                {"chargeUrl", "/r/p/choosemoney.jsp"},
                {"marketPrice", beans(book->wholePrice)},
                {"ticketBalance", beans(partner.balance(user))},
                {"verifyCodePicUrl", QString("/r/v/%1/q.png").arg(bookId)},
                {"pageType", "1"},
                {"answerList", answers}};
    }
    if (partner.balance(user) < chapter->price)
        return {{"showName", chapter->name},
                {"buyMsg", request.say("您的余额不足，请先充值", "Your balance is too low; please top up first")}};

    QJsonObject order{{"showName", chapter->name},
                      {"orderMsg", request.say("本章需要订购后阅读", "Buy this chapter to read it")},
                      {"orderUrl", link + "1"},
                      {"chargeUrl", "/r/p/choosemoney.jsp"},
                      {"marketPrice", beans(chapter->price)},
                      {"ticketBalance", beans(partner.balance(user))}};
    for (const int size : book->batchSizes) {
        const QString count = size == 10 ? "Ten" : "Twenty";
        const QString price = beans(partner.priceOf(user, bookId, cid, size));
        order[size == 10 ? "tenPrice" : "twentyPrice"] = price;
        order["buy" + count + "Msg"] = request.readsEnglish() ? QString("The next %1 chapters").arg(size)
                                                              : QString("订购后%1章，%2元").arg(size).arg(price);
        order["buy" + count + "Url"] = link + QString::number(size);
    }
    return order;
}

QString htmlPage(const QString& title, const QString& body) {
    return QString("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
                   "content=\"width=device-width\"><title>%1</title><style>body{font-family:sans-serif;margin:24px;"
                   "color:#333}a{display:block;margin:14px 0;padding:12px;border:1px solid #00c98d;border-radius:6px;"
                   "color:#00a070;text-decoration:none;text-align:center}</style></head><body><h3>%1</h3>%2"
                   "</body></html>")
        .arg(title, body);
}

void addPartnerSite(Site& site) {
    site.partner().addBook(sampleBook());
    site.partner().addBook(wholeBook());
    site.partner().addBook(twentiesBook());

    site.partnerRoute("/sso/token4sdk", [](Site& site, const Request& request) {
        const QString secret = site.protocol().key("partnerClientSecret");
        const QString code = md5Hex("client_id=" + request.param("client_id") + "&client_secret=" + secret +
                                    "&redirect_uri=" + request.param("redirect_uri") +
                                    "&grant_type=" + request.param("grant_type") + "&e_c=" + request.param("e_c") +
                                    "&e_uid=" + request.param("e_uid") + "&e_ca=" + request.param("e_ca"));
        if (request.method != "POST" || request.param("code") != code || request.param("e_uid").isEmpty())
            return Response::json({{"error", "invalid_request"}});
        // The code proves the app, which anyone can take apart, and the account key that makes "e_uid" ships with it:
        // the reader is the one that the product's server vouches for, the account logged in on the asking device.
        if (!provesLogin(site, request) ||
            request.param("e_uid") != site.partner().partnerUserOf(request.param("user_id")))
            return Response::json({{"error", "invalid_grant"}});
        const QString token = site.partner().issueToken(request.param("e_uid"));
        return withSession(
            Response::json({{"access_token", token}, {"expires_in", QString::number(PartnerPlatform::kTokenSeconds)}}),
            token);
    });
    site.partnerRoute("/r/p/myspacedata.jsp", [](Site& site, const Request& request) {
        const auto user = sessionUser(site, request);
        if (!user)
            return signInPage(site);
        return Response::json({{"ticketBalance", beans(site.partner().balance(*user))}});
    });
    site.partnerRoute("/r/p/catalogdata.jsp", [](Site& site, const Request& request) {
        const PartnerPlatform::Book* book = site.partner().book(request.param("bid"));
        return Response::json({{"chapterList", book ? catalogue(*book) : QJsonArray()}});
    });
    site.partnerRoute("/r/p/viewdata.jsp", [](Site& site, const Request& request) {
        const PartnerPlatform::Book* book = site.partner().book(request.param("bid"));
        if (!book)
            return Response::json({{"code", "404"}});
        return Response::json(viewData(*book));
    });
    site.partnerRoute("/r/p/statusdata.jsp", [](Site& site, const Request& request) {
        const PartnerPlatform::Book* book = site.partner().book(request.param("bid"));
        if (!book)
            return Response::json({{"remainChapterNum", "0"}});
        const auto last = std::ranges::find(book->chapters, request.param("cid"), &PartnerPlatform::Chapter::cid);
        const auto remain = last == book->chapters.cend() ? 0 : book->chapters.cend() - last - 1;
        return Response::json({{"remainChapterNum", QString::number(remain)}, {"status", "0"}});
    });
    // Chapter pages: /r/<book>/<chapter>/index.htm, signed in with the session query.
    site.partnerRoute("/r/*", [](Site& site, const Request& request) {
        static const QRegularExpression kChapterPath("^/r/([^/]+)/([^/]+)/index\\.htm$");
        const QRegularExpressionMatch match = kChapterPath.match(request.path);
        if (!match.hasMatch())
            return Response::error(404);
        const auto user = sessionUser(site, request);
        if (!user)
            return signInPage(site);
        return withSession(Response::json(chapterPage(site, request, *user, match.captured(1), match.captured(2))),
                           request.param("third_accesstoken"));
    });
    site.partnerRoute("/r/u/purchase", [](Site& site, const Request& request) {
        const auto user = cookieUser(site, request);
        if (!user)
            return signInPage(site);
        const bool bought =
            site.partner().buy(*user, request.param("bid"), request.param("cid"), request.param("n").toInt());
        return Response::json(
            {{"result", bought ? "0" : "1"}, {"ticketBalance", beans(site.partner().balance(*user))}});
    });
    site.partnerRoute("/r/u/answer", [](Site& site, const Request& request) {
        const auto user = cookieUser(site, request);
        if (!user)
            return signInPage(site);
        const PartnerPlatform::Book* book = site.partner().book(request.param("bid"));
        const bool isRight = book && request.param("a").toInt() == book->rightAnswer;
        const bool bought =
            isRight && book->chapters.size() > 0 && site.partner().buy(*user, book->id, book->chapters.first().cid, 0);
        return Response::json({{"result", bought ? "0" : "1"}});
    });
    site.partnerRoute("/r/v/*", [](Site& site, const Request& request) {
        if (site.partner().missingPictures.contains(request.path))
            return Response::error(404);
        // "/r/v/<book>/q.png" shows the right answer's figure, "/r/v/<book>/a<n>.png" the n-th.
        const QStringList parts = request.path.split('/');
        const QString name = parts.value(4);
        const PartnerPlatform::Book* book = site.partner().book(parts.value(3));
        static const QRegularExpression answerName("^a([1-9])\\.png$");
        const auto answer = answerName.match(name);
        if (name == "q.png" && book)
            return Response::bytes(figurePicture(book->rightAnswer), "image/png");
        if (name == "cover.jpg" && book && !partnerCoverFile(book->id).isEmpty())
            return Response::file(partnerCoverFile(book->id));
        if (answer.hasMatch())
            return Response::bytes(figurePicture(answer.captured(1).toInt()), "image/png");
        return Response::error(404);
    });

    // Recharge: the amounts page, one pay page for each way of paying, and the result pages.
    site.partnerRoute("/r/p/choosemoney.jsp", [](Site& site, const Request& request) {
        const auto user = cookieUser(site, request);
        if (!user)
            return signInPage(site);
        QString links;
        const QList<std::pair<const char*, const char*>> ways{{"/r/p/pay_bj_yd_cmnet", "移动话费充值"},
                                                              {"/r/p/pay_bj_lt", "联通话费充值"},
                                                              {"/r/p/pay_bj_dx", "电信话费充值"},
                                                              {"/r/a/buyTicketByTolvexPage", "支付客户端充值"},
                                                              {"/r/p/WXtransit", "微信充值"}};
        for (const auto& [path, title] : ways)
            links += QString("<a id=\"%1\" href=\"%2&amount=500\">%3 5元</a>")
                         .arg(QString(path).section(u'/', -1), pageLink(path, request), title);
        return withSession(Response::html(htmlPage("选择充值金额", links)), request.param("third_accesstoken"));
    });
    // The phone bills of China Mobile and China Unicom are charged when the reader confirms; the charge is credited
    // there, once, and the reader is sent on to the result page.
    for (const char* path : {"/r/p/pay_bj_yd_cmnet", "/r/p/pay_bj_lt"}) {
        site.partnerRoute(path, [path](Site& site, const Request& request) {
            if (!cookieUser(site, request))
                return signInPage(site);
            const QString confirm = pageLink("/r/p/paysubmit", request) + "&way=" + QString(path).section(u'_', -1);
            return Response::html(htmlPage("确认支付", QString("<a id=\"pay\" href=\"%1\">确认支付</a>").arg(confirm)));
        });
    }
    site.partnerRoute("/r/p/paysubmit", [](Site& site, const Request& request) {
        const auto user = cookieUser(site, request);
        if (!user)
            return signInPage(site);
        static std::atomic<int> orders{0};
        const QString order = QString("P%1%2").arg(QDateTime::currentSecsSinceEpoch()).arg(++orders);
        site.partner().credit(order, *user, request.param("amount").toLongLong());
        const QString result = request.param("way") == "cmnet" ? "/r/p/pay_czjg" : "/r/a/tpr";
        return redirect(QString("%1?orderId=%2&cm=%3&amount=%4").arg(result, order, kChannel, request.param("amount")));
    });
    // China Telecom bills by a text message that the reader sends.
    site.partnerRoute("/r/p/pay_bj_dx", [](Site& site, const Request& request) {
        if (!cookieUser(site, request))
            return signInPage(site);
        const QString message =
            "sms://10659057?body=" +
            QString::fromUtf8(QUrl::toPercentEncoding("CZ " + request.param("amount") + " " + kChannel));
        return Response::html(htmlPage("短信支付", QString("<a id=\"sms\" href=\"%1\">发送短信</a>").arg(message)));
    });
    // Tolvex and WeChat take the payment in their own programs, which report the order paid to their services.
    // Tolvex's page hands the order over, with the amount in yuan, and follows it to the result page once it is paid.
    site.partnerRoute("/r/a/buyTicketByTolvexPage", [](Site& site, const Request& request) {
        const auto user = cookieUser(site, request);
        if (!user)
            return signInPage(site);
        const qint64 hundredths = request.param("amount").toLongLong();
        const QString order = site.partner().openHandOff(*user, hundredths);
        const QString handOff =
            QString("tolvex://pay?cm=%1&order=%2&amount=%3")
                .arg(kChannel, order, QString::number(static_cast<double>(hundredths) / 100, 'g', 15));
        const QString result =
            QString("/r/a/tpr?orderId=%1&cm=%2&amount=%3").arg(order, kChannel, QString::number(hundredths));
        const QString follow =
            QString("<script>location.href=\"%1\";setInterval(function(){fetch(\"/r/a/tolvexstate?order=%2\")"
                    ".then(function(r){return r.json();}).then(function(s){if(s.paid)location.href=\"%3\";});},"
                    "1000);</script>")
                .arg(handOff, order, result);
        return Response::html(htmlPage(
            "支付客户端支付", QString("<a id=\"tolvex\" href=\"%1\">打开支付客户端</a>").arg(handOff) + follow));
    });
    site.partnerRoute("/r/a/tolvexstate", [](Site& site, const Request& request) {
        if (!cookieUser(site, request))
            return Response::error(403);
        return Response::json({{"paid", site.partner().isCredited(request.param("order"))}});
    });
    site.partnerRoute("/r/p/WXtransit", [](Site& site, const Request& request) {
        const auto user = cookieUser(site, request);
        if (!user)
            return signInPage(site);
        const QString order = site.partner().openHandOff(*user, request.param("amount").toLongLong());
        const QString handOff =
            QString("weixin://wap/pay?appid=pelio&amount=%1&prepayid=%2").arg(request.param("amount"), order);
        return Response::html(htmlPage(
            "微信支付", QString("<a id=\"weixin\" href=\"%1\">打开微信支付</a><script>location.href=\"%1\";</script>")
                            .arg(handOff)));
    });
    for (const char* path : {"/r/a/tpr", "/r/p/pay_czjg"}) {
        site.partnerRoute(path, [](Site& site, const Request& request) {
            const auto user = cookieUser(site, request);
            if (!user)
                return signInPage(site);
            return Response::html(htmlPage("充值成功", "<p>余额：" + beans(site.partner().balance(*user)) + "</p>"));
        });
    }
    for (const char* path : {"/r/p/index.jsp", "/r/lv"})
        site.partnerRoute(
            path, [](Site&, const Request&) { return Response::html(htmlPage("出错了", "<p>页面暂时无法访问</p>")); });
    for (const char* path : {"/sso", "/sso/auth"})
        site.partnerRoute(
            path, [](Site&, const Request&) { return Response::html(htmlPage("登录", "<p>请登录后继续</p>")); });
}

// The product's own endpoints for partner books, which answer from the same platform.
void addProductRoads(Site& site) {
    site.route("/appapi/ppuser/ios/ppuser_app_bind_migu.php", [](Site& site, const Request& request) {
        if (request.param("user_id").isEmpty() || !provesLogin(site, request))
            return Response::json({{"error", "not signed in"}});
        const QString token = site.partner().issueToken(site.partner().partnerUserOf(request.param("user_id")));
        return Response::json(
            {{"access_token", token}, {"expires_in", QString::number(PartnerPlatform::kTokenSeconds)}});
    });
    site.route("/iosapi/tivlar/space", [](Site& site, const Request& request) {
        const auto user = site.partner().userOfToken(request.param("token"));
        if (!user)
            return Response::json({{"state", "10004"}});
        return Response::json({{"ticketBalance", beans(site.partner().balance(*user))}});
    });
    site.route("/iosapi/bookmigu/chapterlist", [](Site& site, const Request& request) {
        const PartnerPlatform::Book* book = site.partner().book(request.param("bid"));
        return Response::json({{"chapterList", book ? catalogue(*book) : QJsonArray()}});
    });
    site.route("/iosapi/chaptermigu/content", [](Site& site, const Request& request) {
        const auto user = site.partner().userOfToken(request.param("token"));
        if (!user)
            return Response::json({{"code", "401"}});
        return Response::json(chapterPage(site, request, *user, request.param("bookId"), request.param("chapterId")));
    });
    site.route("/iosapi/chaptermigu/nochaptercontent", [](Site& site, const Request& request) {
        if (!site.protocol().hasValueSignature(request, {"miguBookId", "resEncryptType", "timestamp"},
                                               "signPartnerUpload"))
            return site.protocol().scrambled({{"state", 10106}});
        // The lacking chapters from the one asked for on ("0": from the first), in the book's order, as many as asked.
        const QStringList lacking = site.partner().missingOnProductServer.value(request.param("miguBookId"));
        const PartnerPlatform::Book* book = site.partner().book(request.param("miguBookId"));
        const QString start = request.param("miguChapId");
        const qsizetype most = request.param("miguCountNum").toLongLong();
        QStringList missing;
        bool reached = start == "0";
        for (const PartnerPlatform::Chapter& chapter : book ? book->chapters : QList<PartnerPlatform::Chapter>()) {
            reached = reached || chapter.cid == start;
            if (reached && missing.size() < most && lacking.contains(chapter.cid))
                missing.append(chapter.cid);
        }
        return site.protocol().scrambled(
            {{"state", 200}, {"data", QJsonObject{{"miguChapterList", missing.join(u',')}}}});
    });
    site.route("/iosapi/chaptermigu/writecontent", [](Site& site, const Request& request) {
        if (!site.protocol().hasValueSignature(request, {"miguBookId", "miguChapId", "resEncryptType", "timestamp"},
                                               "signPartnerUpload") ||
            request.param("miguContent").isEmpty())
            return site.protocol().scrambled({{"state", 10106}});
        QStringList& missing = site.partner().missingOnProductServer[request.param("miguBookId")];
        missing.removeAll(request.param("miguChapId"));
        return site.protocol().scrambled({{"state", 200}});
    });
}

} // namespace

void addPartnerEndpoints(Site& site) {
    addPartnerSite(site);
    addProductRoads(site);
    site.publishSetting("partnerHost", QUrl(site.partnerUrl()).authority());
    site.publishSetting("partnerTokenRoot", site.partnerUrl());
}

} // namespace pelio::server
