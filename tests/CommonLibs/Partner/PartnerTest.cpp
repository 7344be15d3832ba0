#include "CommonLibs/Partner/PLVMiguUtil.h"
#include "CommonLibs/Partner/PartnerModels.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Utilities/Text.h"
#include "support/TestSupport.h"

#include <QUrlQuery>

namespace pelio::test {
namespace {

using namespace Qt::StringLiterals;

void usePartnerHost(const QString& host) {
    PLVAppSettings::sharedInstance().setConfigValue("partnerHost", host);
}

QJsonObject entry(const char* cid, const char* name, std::optional<QString> tome, QJsonValue fee = "0") {
    QJsonObject object{{"cid", cid}, {"chapterName", name}, {"feeType", fee}};
    if (tome)
        object["tomeName"] = *tome;
    return object;
}

TEST(PartnerLinks, SessionQueryIsSignedOverTheTokenAsItIs) {
    usePartnerHost("read.partner.test:8081");
    EXPECT_FALSE(PLVMiguUtil::staticUserSessionURL(""));
    EXPECT_FALSE(PLVMiguUtil::staticUserSessionDictionary(""));

    const QString token = "a/b=c";
    const QString query = PLVMiguUtil::staticUserSessionURL(token).value();
    EXPECT_TRUE(query.startsWith("appkey=pelio&third_accesstoken=a%2Fb%3Dc&cm=K5917243&backurl=http%3A%2F%2F"));
    const QString sign = md5("pelio" + token + "K5917243" + appConfig("partnerClientSecret"));
    EXPECT_TRUE(query.endsWith("&sign_code=" + sign));
    EXPECT_EQ(sign, sign.toUpper());
    EXPECT_EQ(PLVMiguUtil::staticUserSessionDictionary(token)->value("third_accesstoken"), token);
    EXPECT_EQ(PLVMiguUtil::miguRechargeURL(token), "http://read.partner.test:8081/r/p/choosemoney.jsp?vt=3&" + query);
    EXPECT_EQ(PLVMiguUtil::miguTokenRootUrl(), "https://read.partner.test:8081");
}

TEST(PartnerLinks, OnlyPathsAndAddressesOnThePartnerHostAreAsked) {
    usePartnerHost("read.partner.test:8081");
    const struct {
        const char* link;
        const char* asked; // empty: refused
    } cases[] = {
        {"/r/u/purchase?cid=1001", "http://read.partner.test:8081/r/u/purchase?cid=1001"},
        {"http://read.partner.test:8081/r/u/purchase", "http://read.partner.test:8081/r/u/purchase"},
        {"http://READ.partner.test:8081/x", "http://read.partner.test:8081/x"},
        {"http://read.partner.test/r/u/purchase", ""},       // another port
        {"http://read.partner.test:8081@evil.test/r/u", ""}, // user info, other host
        {"http://evil.test/?h=read.partner.test:8081/", ""},
        {".evil.test/r/u/purchase", ""},
        {"@evil.test/r/u/purchase", ""},
        {"//evil.test/r/u", ""},
        {"ftp://read.partner.test:8081/r", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        const auto url = PLVMiguUtil::partnerLink(c.link);
        EXPECT_EQ(url ? url->toString() : QString(), QString(c.asked)) << c.link;
    }

    // Without a port in the setting, the partner is on the usual port of each scheme.
    usePartnerHost("read.partner.test");
    const struct {
        const char* link;
        bool asked;
    } usualPorts[] = {
        {"https://read.partner.test/r/u/purchase", true}, {"http://read.partner.test:80/r/u/purchase", true},
        {"https://read.partner.test:443/r", true},        {"https://read.partner.test:80/r", false},
        {"http://read.partner.test:8081/r", false},
    };
    for (const auto& c : usualPorts)
        EXPECT_EQ(PLVMiguUtil::partnerLink(c.link).has_value(), c.asked) << c.link;
}

TEST(PartnerLinks, PageTestsCompareTheHostAndLookForMarkers) {
    usePartnerHost("read.partner.test:8081");
    const struct {
        const char* address;
        bool partner;
        bool signIn;
        PLVMiguUtil::PayType pay;
    } cases[] = {
        {"http://read.partner.test:8081/sso/auth?x=1", true, true, PLVMiguUtil::PayType::None},
        {"http://read.partner.test:8081/sso", true, true, PLVMiguUtil::PayType::None},
        {"http://evil.test/read.partner.test:8081/sso/auth", false, false, PLVMiguUtil::PayType::None},
        {"http://evil.test/?u=http://read.partner.test:8081/", false, false, PLVMiguUtil::PayType::None},
        {"http://read.partner.test:8081/r/p/pay_bj_yd_cmnet", true, false, PLVMiguUtil::PayType::MobileBill},
        {"http://read.partner.test:8081/r/p/pay_bj_lt?n=/r/p/WXtransit", true, false, PLVMiguUtil::PayType::UnicomBill},
        {"http://read.partner.test:8081/r/p/pay_bj_dx", true, false, PLVMiguUtil::PayType::TelecomBill},
        {"http://read.partner.test:8081/r/a/buyTicketByTolvexPage", true, false, PLVMiguUtil::PayType::Tolvex},
        {"http://read.partner.test:8081/r/p/WXtransit", true, false, PLVMiguUtil::PayType::WeChat},
    };
    for (const auto& c : cases) {
        const QUrl url(c.address);
        EXPECT_EQ(PLVMiguUtil::isMiguHostWebPage(url), c.partner) << c.address;
        EXPECT_EQ(PLVMiguUtil::checkUserAuthTimeOut(url), c.signIn) << c.address;
        EXPECT_EQ(PLVMiguUtil::checkPayType(url), c.pay) << c.address;
    }
    const QUrl amounts(PLVMiguUtil::miguRechargeURL("tok"));
    EXPECT_TRUE(PLVMiguUtil::isMiguRechargeHostWebPage(amounts, "tok"));
    EXPECT_FALSE(PLVMiguUtil::isMiguRechargeHostWebPage(amounts, "other"));
}

TEST(PartnerCatalogue, VolumesFollowTheTomeNamesAndBadEntriesTakeNoIndex) {
    PLVBookModel book;
    book.bookID = "b1";
    MiguBook::updateMiguChapterListWithDataArray(
        book, {entry("1001", "第一章 起&amp;点", "A"), entry("1002", "two", "A", 2), entry("1003", "three", "A"),
               entry("1004", "four", "B", "1"), entry("1005", "five", "A"), entry("1006", "six", std::nullopt),
               entry("1007", "seven", std::nullopt)});

    struct Row {
        QString id;
        QString volume;
        bool first;
    };
    const QList<Row> expected{{"1", "1", true},    {"1001", "1", true}, {"1003", "1", false}, {"2", "2", false},
                              {"1004", "2", true}, {"3", "3", false},   {"1005", "3", true},  {"4", "4", false},
                              {"1006", "4", true}, {"5", "5", false},   {"1007", "5", true}};
    const auto& entries = book.catalog().entries();
    ASSERT_EQ(entries.size(), expected.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].chapterId, expected[i].id) << i;
        EXPECT_EQ(entries[i].volumeID, expected[i].volume) << i;
        EXPECT_EQ(entries[i].isFirstChildInVol(), expected[i].first) << i;
        EXPECT_TRUE(PLVChapterModel(entries[i]).doVerification(false)) << i;
    }
    EXPECT_EQ(entries[0].chapterName, "A");
    EXPECT_EQ(entries[1].chapterName, "第一章 起点");
    EXPECT_EQ(entries[4].payStatus, 1);

    // Read back, a partner chapter passes its check; changed elsewhere in whether it is paid, it fails. What our
    // records say was bought is the partner's business and not part of the check.
    const auto readBack = [](const PLVChapterModel& chapter, const char* key, const QJsonValue& value) {
        QJsonObject row = QJsonDocument::fromJson(chapter.getJsonString().toUtf8()).object();
        if (key)
            row[key] = value;
        return PLVChapterModel::fromJsonString(QString::fromUtf8(QJsonDocument(row).toJson())).value();
    };
    EXPECT_TRUE(readBack(entries[4], nullptr, {}).isVerified());
    EXPECT_TRUE(readBack(entries[0], nullptr, {}).isVerified()) << "a volume heading";
    EXPECT_FALSE(readBack(entries[4], "payStatus", 0).isVerified());
    EXPECT_TRUE(readBack(entries[4], "isBuy", true).isVerified());

    EXPECT_EQ(MiguBook::strippedCharacterReferences("a&#&amp;1;b&lt;c"), "a1;bc");
    EXPECT_EQ(MiguBook::strippedCharacterReferences("&am&amp;p;x"), "x");
}

// A rebuilt chapter list counts as just checked for two minutes, in memory only.
TEST(PartnerBook, ARebuiltChapterListIsFreshForTwoMinutesAndNotOnceStored) {
    PLVBookModel book;
    book.bookID = "b1";
    book.bookSource = BookSource::Partner;
    EXPECT_FALSE(MiguBook::recheck(book));
    MiguBook::updateMiguChapterListWithDataArray(book, {});
    EXPECT_FALSE(MiguBook::recheck(book)) << "an empty catalogue rebuilds nothing";

    MiguBook::updateMiguChapterListWithDataArray(book, {entry("1001", "one", "A")});
    EXPECT_TRUE(MiguBook::recheck(book));
    const BookPtr stored = PLVBookModel::fromDBJson(book.toDBJson());
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->updateTime);
    EXPECT_FALSE(MiguBook::recheck(*stored));
    EXPECT_FALSE(book.toDBJson().contains("updateTime"));
    step(120s);
    EXPECT_TRUE(MiguBook::recheck(book));
    step(1s);
    EXPECT_FALSE(MiguBook::recheck(book));
}

TEST(PartnerBook, InformationDecidesPriceStateAndShelf) {
    auto info = [](const char* isFree, const char* charge, const char* onShelf) {
        return QJsonObject{{"chapterSize", "120"}, {"isFree", isFree},         {"chargeMode", charge},
                           {"isOnShelf", onShelf}, {"price", "3.5"},           {"showName", "Name"},
                           {"status", "0"},        {"lastChapterCid", "1120"}, {"bookId", "m9"}};
    };
    const struct {
        QJsonObject info;
        PayMode pay;
        bool hidden;
    } cases[] = {{info("1", "1", "1"), PayMode::LimitedFree, false},
                 {info("0", "0", "1"), PayMode::Free, false},
                 {info("0", "1", "1"), PayMode::WholeBook, false},
                 {info("0", "2", "0"), PayMode::ByChapter, true}};
    for (const auto& c : cases) {
        PLVBookModel book;
        book.bookID = "b1";
        book.bookSource = BookSource::Partner;
        // Neither our records of a purchase nor the membership spare a partner book the partner's price.
        book.isBuy = true;
        book.bookOpts.setFlag(BookOption::Monthly);
        ASSERT_TRUE(MiguBook::updateMiguBookInfo(book, c.info));
        EXPECT_EQ(book.payMode, c.pay);
        EXPECT_EQ(book.bookOpts.testFlag(BookOption::Hidden), c.hidden);
        EXPECT_EQ(book.shouldCharge(), c.pay > PayMode::Free);
        EXPECT_EQ(book.isPayByChapter(), c.pay == PayMode::ByChapter);
        EXPECT_FALSE(book.isMonthlyFreeForCurUser());
        EXPECT_FALSE(book.canRead()) << "partner books are not switched on here";
        EXPECT_EQ(book.externalBid, "m9");
        EXPECT_EQ(book.lastChapterCid, "1120");
        EXPECT_EQ(book.chapterNumber, 120);
        EXPECT_EQ(book.bookState, BookState::Serializing);
        EXPECT_TRUE(book.doVerification(false));
    }

    PLVBookModel untouched;
    QJsonObject numeric = info("1", "1", "1");
    numeric["price"] = 3.5;
    QJsonObject missing = info("1", "1", "1");
    missing.remove("lastChapterCid");
    QJsonObject nulled = info("1", "1", "1");
    nulled["bigCoverLogo"] = QJsonValue::Null;
    for (const QJsonObject& bad : {numeric, missing, nulled})
        EXPECT_FALSE(MiguBook::updateMiguBookInfo(untouched, bad));
    EXPECT_TRUE(untouched.externalBid.isEmpty());

    // Our server's information about a partner book is taken only with the partner's part whole.
    const BookPtr described = PLVBookModel::fromBookInfoDict({{"bookId", "b1"}, {"miguInfo", info("0", "2", "1")}});
    ASSERT_TRUE(described);
    EXPECT_TRUE(described->isMiguBook());
    EXPECT_TRUE(described->infoVerify);
    EXPECT_EQ(described->externalBid, "m9");
    EXPECT_EQ(described->price, 3.5);
    EXPECT_TRUE(described->isPayByChapter());
    EXPECT_FALSE(PLVBookModel::fromBookInfoDict({{"bookId", "b1"}, {"miguInfo", missing}}));

    const BookPtr fromStore = MiguBook::fromWebPage({{"bookId", "b2"}, {"type", "pelio"}, {"externalbid", "m2"}});
    EXPECT_EQ(fromStore->bookSource, BookSource::Partner);
    EXPECT_TRUE(fromStore->externalBid.isEmpty());
    EXPECT_EQ(MiguBook::fromWebPage({{"bookId", "b2"}, {"type", "migu"}, {"externalbid", "m2"}})->externalBid, "m2");
}

TEST(PartnerPages, OrderQuestionAndStatusPagesAreCheckedBeforeUse) {
    const QJsonObject order{{"showName", "n"},   {"orderMsg", "m"},     {"orderUrl", "/r/u/purchase"},
                            {"chargeUrl", "/c"}, {"buyTenUrl", "/ten"}, {"marketPrice", "0.12"}};
    const auto model = PLVMiguPurchaseModel::fromOrderPage(order);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->orderUrl, "/r/u/purchase");
    EXPECT_TRUE(model->canBatchBuy());
    QJsonObject numeric = order;
    numeric["marketPrice"] = 0.12;
    EXPECT_FALSE(PLVMiguPurchaseModel::fromOrderPage(numeric));
    EXPECT_FALSE(PLVMiguPurchaseModel::fromOrderPage(QJsonObject{{"showName", "n"}}));

    QJsonObject question = order;
    question["verifyCodePicUrl"] = "/pic/q.png";
    question["answerList"] =
        QJsonArray{QJsonObject{{"PicUrl1", "/a1"}, {"submitUrl1", "/s1"}}, QJsonObject{{"PicUrl2", "/a2"}},
                   QJsonObject{{"PicUrl3", "/a3"}, {"submitUrl3", "/s3"}}};
    const auto asked = PLVMiguVerifyCodeModel::fromQuestionPage(question).value();
    EXPECT_EQ(asked.answerModelList, (QList<PLVMiguVerifyCodeAnswer>{{"/a1", "/s1"}, {"/a3", "/s3"}}));
    // A question needs no more of the order page than its link.
    const QJsonObject bare{
        {"orderUrl", "/r/u/purchase"}, {"verifyCodePicUrl", "/pic/q.png"}, {"answerList", QJsonArray{}}};
    EXPECT_EQ(PLVMiguVerifyCodeModel::fromQuestionPage(bare).value().verifyCodePicUrl, "/pic/q.png");

    const struct {
        QJsonValue remain;
        int count;
        bool wellFormed;
    } statuses[] = {{"25", 25, true},   {"1,200", 1200, true}, {"", 0, true},
                    {"12章", 12, true}, {25, 0, false},        {QJsonValue::Undefined, 0, false}};
    for (const auto& s : statuses) {
        QJsonObject reply;
        if (!s.remain.isUndefined())
            reply["remainChapterNum"] = s.remain;
        // The request maps whatever dictionary came; the update check asks for the shape first.
        EXPECT_EQ(PLVMiguBookStatusDataModel::fromReply(reply).updateChapterNum, s.count)
            << s.remain.toString().toStdString();
        EXPECT_EQ(PLVMiguBookStatusDataModel::isWellFormed(reply), s.wellFormed) << s.remain.toString().toStdString();
    }
}

} // namespace
} // namespace pelio::test
