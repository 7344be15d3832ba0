#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "Handlers/WifiTransportManager/PLVWifiTransportManage.h"
#include "Handlers/WifiTransportManager/TransportNotifications.h"
#include "Platform/System/Device.h"
#include "Platform/System/Files.h"
#include "Platform/System/Queues.h"
#include "Platform/Web/WebView.h"
#include "Reader/Root/NVKRootViewController.h"
#include "support/AppBrowser.h"
#include "support/AppHarness.h"
#include "support/AppPages.h"
#include "support/AppReader.h"
#include "support/AppUploads.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>

namespace pelio::test {
namespace {

using namespace uploads;

QByteArray storedBytes(const QString& fileName) {
    auto& shelf = PLVBookMarkDataManager::sharedInstance();
    const BookPtr book = shelf.localBookForFile(fileName);
    return book ? readFile(shelf.findModelPathWithBookModel(*book)).value_or("") : "";
}

bool countIs(int count) {
    return ui::waitForView(localized("StringWifiVCUploadSuccessful").replace('?', QString::number(count)));
}

} // namespace

TEST(WifiImport, ABookArrivesIsReplacedOnlyOnRequestAndOpens) {
    App app;
    app.launch();
    const QUrl server = openSheet();
    EXPECT_EQ(server.port(), 16000);
    ui::screenshot("wifi-address");
    EXPECT_EQ(request(server, getRequest("/")), 200);

    const QByteArray epub = reading::sampleEpub();
    EXPECT_EQ(upload(server, "a.epub", epub), 200);
    EXPECT_TRUE(countIs(1));
    // The title area keeps two lines: the switch line lower down, and the advice in the same-network line's place.
    const View* headline = ui::find(localized("StringWifiVCServerStart"));
    const View* advice = ui::find(localized("StringWifiVCNotLeaveOrLockScreen"));
    ASSERT_TRUE(headline && advice);
    EXPECT_EQ(headline->y(), 32);
    EXPECT_EQ(advice->y(), headline->bottom() + 4);
    EXPECT_TRUE(ui::isShown(advice));
    EXPECT_FALSE(ui::isShown(localized("StringWifiVCComputerPhoneTheSameWiFi")));
    step(1s);
    ui::screenshot("wifi-received");
    EXPECT_EQ(readFile(PLVFileManager::sharedInstance().getLocalBooksDir() + "/9DFC337F1A617497B7EB85EDB021D4A3.epub"),
              epub);

    upload(server, "三国.txt", sampleNovel(1));
    // The browser is told at once that the phone asks, and learns the user's choice where the answer points.
    const auto askedAbout = [&](const QByteArray& content) {
        Connection asked(server);
        beginUpload(asked, "三国.txt", content);
        EXPECT_EQ(asked.status(), 202);
        const QString message = asked.message();
        const QByteArray question = asked.header("Location");
        EXPECT_EQ(message, localized("StringWifiReplyAsking").arg("三国.txt"));
        EXPECT_EQ(asked.header("Link"), "<" + question + ">; rel=\"monitor\"");
        EXPECT_TRUE(ui::waitForView(localized("StringWifiVCCover")));
        return question;
    };
    const auto outcomeAt = [&](const QByteArray& question) {
        Connection outcome(server);
        outcome.send(getRequest(question));
        const int status = outcome.status();
        return std::pair{status, outcome.message()};
    };
    EXPECT_TRUE(countIs(2));
    // Only what reached the shelf is counted: nothing while the question is open, or after it was declined. The
    // question names the book as the shelf does.
    const QByteArray declined = askedAbout(sampleNovel(2));
    EXPECT_EQ(outcomeAt(declined).first, 202) << "still asking";
    EXPECT_TRUE(ui::isShown(localized("StringWifiVCWantToUploadCoverTitle").replace('?', "三国")));
    EXPECT_TRUE(countIs(2));
    step(500ms);
    ui::screenshot("wifi-replace-question");
    ui::tap(localized("StringCommonCancel"));
    EXPECT_EQ(outcomeAt(declined), std::pair(409, localized("StringWifiReplyDeclined").arg("三国.txt")));
    EXPECT_TRUE(countIs(2));
    EXPECT_EQ(storedBytes("三国.txt"), sampleNovel(1));
    const QByteArray replaced = askedAbout(sampleNovel(3));
    EXPECT_TRUE(countIs(2));
    ui::tap(localized("StringWifiVCCover"));
    EXPECT_TRUE(countIs(3)) << "a replacement reached the shelf";
    EXPECT_EQ(outcomeAt(replaced), std::pair(200, localized("StringWifiReplyImported").arg("三国.txt")));
    EXPECT_EQ(storedBytes("三国.txt"), sampleNovel(3));
    EXPECT_EQ(outcomeAt(declined).first, 409) << "an answer is kept for the browser";
    EXPECT_EQ(outcomeAt("/questions/00000000000000000000000000000000").first, 404);
    EXPECT_EQ(importedTitles().size(), 2);
    EXPECT_TRUE(noUploadIsLeft());

    ui::tap(localized("StringWifiVCQuit"));
    ui::tap("三国");
    EXPECT_EVENTUALLY(app.topScreen<NVKRootViewController>());
}

TEST(WifiImport, FindsAFreePortAndFollowsTheNetwork) {
    App app;
    app.launch();
    const QHostAddress host(appConfig("wifiImportInterface"));
    QTcpServer taken[3];
    ASSERT_TRUE(taken[0].listen(host, 16000));
    EXPECT_EQ(openSheet().port(), 17000);

    Reachability::simulate(NetworkKind::Mobile4G);
    EXPECT_TRUE(app.shows("StringWifiVCServerOff"));
    EXPECT_EQ(ui::find("wifi.sheet")->height(), 154);
    ui::screenshot("wifi-off");
    ASSERT_TRUE(taken[1].listen(host, 17000) && taken[2].listen(host, 18000));
    Reachability::simulate(NetworkKind::WiFi);
    EXPECT_TRUE(ui::isShown(localized("StringWifiVCServerOff")));

    taken[0].close();
    Reachability::simulate(NetworkKind::None);
    Reachability::simulate(NetworkKind::WiFi);
    EXPECT_TRUE(ui::waitForView("http://" + host.toString() + ":16000"));
}

TEST(WifiImport, AnUploadThatIsCutOffOrNoBookAddsNothing) {
    App app;
    app.launch();
    const QUrl server = openSheet();
    const QByteArray part = formPart("a.txt", sampleNovel(40));

    Connection connection(server);
    connection.send(postHead(part.size() * 2) + part);
    ASSERT_TRUE(waitWithoutTime([] { return ui::findContaining("%"); }));
    request(server, getRequest("/"));
    step(300ms);
    EXPECT_TRUE(ui::isShown(localized("StringWifiVCUploading"))) << "another connection's end is no interruption";
    connection.cut();
    EXPECT_TRUE(app.shows("StringWifiVCUploadInterruption"));
    ui::screenshot("wifi-interrupted");

    EXPECT_EQ(request(server, postHead(part.size()) + part), 400) << "the closing boundary is missing";
    EXPECT_EQ(upload(server, QString(300, 'n') + ".txt", "text"), 500) << "the file cannot be created";
    for (const QString& refused : {"notes.pdf", "empty.txt"}) {
        Connection connection(server);
        beginUpload(connection, refused, refused.endsWith(".pdf") ? "%PDF" : "");
        EXPECT_EQ(connection.status(), 415) << refused.toStdString();
        EXPECT_EQ(connection.message(), localized("StringWifiReplyNotABook").arg(refused));
        EXPECT_TRUE(ui::waitForView(localized("StringWifiImportFailed").arg(refused)));
    }
    EXPECT_TRUE(countIs(0));
    EXPECT_TRUE(importedTitles().isEmpty());
    // What came of the cut-off file stays, offered to nobody, until the next file of its name replaces it.
    EXPECT_EQ(uploadsLeft(), QStringList{"a.txt"});
    const QByteArray kept =
        readFile(PLVFileManager::sharedInstance().getLocalTransportCacheDir() + "/a.txt").value_or("");
    EXPECT_TRUE(!kept.isEmpty() && sampleNovel(40).startsWith(kept)) << kept.size() << " bytes kept";

    EXPECT_EQ(upload(server, "a.txt", sampleNovel()), 200);
    EXPECT_TRUE(countIs(1));
    EXPECT_TRUE(noUploadIsLeft());
}

TEST(WifiImport, WithNobodyToTakeItAFileStaysWhereItArrived) {
    App app;
    app.launch();
    const QUrl server = openSheet();
    PLVWifiTransportManage::shareInstance().setDelegate(nullptr);
    Connection connection(server);
    beginUpload(connection, "a.txt", sampleNovel());
    EXPECT_EQ(connection.status(), 503);
    EXPECT_EQ(connection.message(), localized("StringWifiReplyNotTaken").arg("a.txt"));
    const QStringList left = uploadsLeft();
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left[0].endsWith("/a.txt"));
    EXPECT_TRUE(importedTitles().isEmpty());
    EXPECT_TRUE(ui::isShown(localized("StringWifiVCUploadEnd"))) << "it arrived whole";
    EXPECT_TRUE(countIs(0)) << "but reached no shelf";
}

TEST(WifiImport, TakesFormsAsClientsWriteThemButKeepsNamesInside) {
    App app;
    app.launch();
    const QUrl server = openSheet();
    const QByteArray novel = sampleNovel(40);
    const QByteArray body = "--edge\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nno file\r\n" +
                            formPart("../../b.txt", novel) + formPart("..", novel) + formPart("c\x01.txt", novel) +
                            formPart("C:\\books\\d.txt", novel.toBase64(), "Content-Transfer-Encoding: base64\r\n") +
                            formEnd();
    // Only the two files are followed: each starts at 0, rises below 1 piece by piece, counting across both, and
    // ends with exactly 1.
    QObject follower;
    QStringList started;
    QList<std::pair<QString, double>> progress;
    kNewTransportBook.observe(&follower, [&](const TransportProgress& report) {
        EXPECT_EQ(report.progress, 0);
        started << QFileInfo(report.filePath).fileName();
    });
    kTransportBookProgressChanged.observe(&follower, [&](const TransportProgress& report) {
        progress << std::pair{QFileInfo(report.filePath).fileName(), report.progress};
    });
    EXPECT_EQ(request(server, postHead(body.size(), "multipart/form-data;boundary=\"edge\"; charset=utf-8") + body),
              200);
    EXPECT_EQ(started, (QStringList{"b.txt", "d.txt"}));
    const auto ends = std::ranges::count_if(progress, [](const auto& report) { return report.second == 1; });
    EXPECT_EQ(ends, 2);
    ASSERT_GT(progress.size(), 4) << "one report for each piece";
    double last = 0;
    for (const auto& [name, fraction] : progress) {
        if (fraction < 1) {
            EXPECT_GE(fraction, last);
            last = fraction;
        }
    }
    EXPECT_EQ(progress.back(), (std::pair<QString, double>{"d.txt", 1}));
    EXPECT_EQ(importedTitles(), (QStringList{"b", "d"}));
    EXPECT_EQ(storedBytes("b.txt"), novel);
    EXPECT_EQ(storedBytes("d.txt"), novel);

    EXPECT_EQ(request(server, getRequest("/../../config/AppConfigInfo.plist")), 404);
    EXPECT_EQ(request(server, getRequest("/%2e%2e/texts.json")), 404);
    EXPECT_EQ(request(server, postHead(4, "text/plain")), 400);
    EXPECT_EQ(request(server, "DELETE / HTTP/1.1\r\nHost: " + server.authority().toUtf8() + "\r\n\r\n"), 405);
}

TEST(WifiImport, RefusesWhenTheShelfOrTheDiskIsFull) {
    App app;
    app.launch();
    app.importBook("only.txt", sampleNovel());
    PLVBookMarkDataManager::sharedInstance().setBookMarksMaxCount(1);
    const QUrl server = openSheet();
    const QString shelfFull = localized("StringBookshelfAddBookFailedDismissBookReader");

    {
        Connection refused(server);
        refused.send(postHead(1000));
        EXPECT_EQ(refused.status(), 405);
        EXPECT_EQ(refused.message(), QString()) << "the page has its own words for a full shelf";
        EXPECT_EQ(refused.header("Connection"), "close");
    }
    EXPECT_TRUE(ui::waitForView(shelfFull));
    step(3s);
    EXPECT_EQ(request(server, postHead(1000)), 405);
    step(500ms);
    EXPECT_FALSE(ui::isShown(shelfFull));
    step(1500ms);
    EXPECT_EQ(request(server, postHead(1000)), 405);
    EXPECT_TRUE(ui::waitForView(shelfFull)) << "five seconds after the first, a refusal is told again";

    Device::simulateFreeDiskSpace(99 << 20);
    // A form type with nothing after its ";" is no upload at all, and the storage is not looked at for it.
    EXPECT_EQ(request(server, postHead(1000, "multipart/form-data;")), 400);
    step(1s);
    EXPECT_FALSE(ui::isShown(localized("StringWifiStorageNotAvaliable")));
    Connection lowStorage(server);
    lowStorage.send(postHead(1000));
    EXPECT_EQ(lowStorage.status(), 400);
    EXPECT_EQ(lowStorage.message(), QString()) << "and for too little storage";
    EXPECT_EQ(lowStorage.header("Connection"), "close");
    EXPECT_TRUE(app.shows("StringWifiStorageNotAvaliable"));
}

// The question names the book as the shelf shows it; a name of more than 20 characters keeps its first and last ten.
TEST(WifiImport, TheReplaceQuestionShortensOnlyLongNames) {
    App app;
    app.launch();
    const QUrl server = openSheet();
    const QString question = localized("StringWifiVCWantToUploadCoverTitle");
    const std::pair<QString, QString> names[] = {
        {"abcdefghijklmnopqrst.txt", "abcdefghijklmnopqrst"},
        {"abcdefghijklmnopqrstu.txt", "abcdefghij...lmnopqrstu"},
        {"三国演义第一百二十回全本精校典藏版上下两册.txt", "三国演义第一百二十回...本精校典藏版上下两册"},
    };
    for (const auto& [name, shown] : names) {
        ASSERT_EQ(upload(server, name, sampleNovel(1)), 200) << name.toStdString();
        Connection again(server);
        beginUpload(again, name, sampleNovel(2));
        EXPECT_TRUE(ui::waitForView(QString(question).replace('?', shown))) << name.toStdString();
        ASSERT_TRUE(ui::tap(localized("StringCommonCancel")));
        EXPECT_EQ(again.status(), 202);
    }
    EXPECT_EQ(importedTitles().size(), 3);
    EXPECT_TRUE(noUploadIsLeft());

    // With nothing coming in, a tap on the dimmed shelf leaves at once.
    step(1s); // the last question fades
    ui::tapAt({20, 120});
    EXPECT_EVENTUALLY(!ui::find("wifi.sheet"));
    EXPECT_TRUE(ui::tap("shelf.more"));
}

TEST(WifiImport, QuittingDuringAnUploadAsksFirst) {
    App app;
    app.launch();
    const QUrl server = openSheet();
    const auto begin = [&](Connection& connection, const QString& name) {
        const QByteArray part = formPart(name, sampleNovel(40));
        connection.send(postHead(part.size() + formEnd().size()) + part);
        EXPECT_TRUE(waitWithoutTime([] { return ui::findContaining("%"); }));
        ui::tap(localized("StringWifiVCQuit"));
        EXPECT_TRUE(app.shows("StringWifiVCWantToQuit"));
    };

    Connection first(server);
    begin(first, "a.txt");
    ui::tap(localized("StringWifiVCContinueChuanshu"));
    first.send(formEnd());
    EXPECT_EQ(first.status(), 200);
    step(1s);

    Connection second(server);
    begin(second, "b.txt");
    ui::tap(localized("StringWifiVCQuit"));
    EXPECT_EVENTUALLY(!ui::find("wifi.sheet"));
    EXPECT_EQ(importedTitles(), QStringList{"a"});
    EXPECT_EQ(uploadsLeft(), QStringList{"b.txt"}) << "the cut-off part is kept, and not imported";
    QTcpSocket late;
    late.connectToHost(server.host(), 16000);
    EXPECT_FALSE(late.waitForConnected());
    EXPECT_TRUE(ui::tap("shelf.more"));
}

TEST(WifiImport, ThePageSendsDroppedFilesAndExplainsRefusals) {
    App app;
    app.launch();
    PLVBookMarkDataManager::sharedInstance().setBookMarksMaxCount(1);
    const QUrl server = openSheet();
    auto* browser = ui::mainWindow()->add<WebView>(screenBounds());
    browser->load(server.toString());
    ASSERT_TRUE(page::waitFor("#drop"));

    const auto drop = [](const QString& names) {
        page::evaluate("{ const dataTransfer = new DataTransfer();"
                       "for (const name of [" +
                       names +
                       "]) dataTransfer.items.add(new File(['第一章\\n正文'], name));"
                       "document.dispatchEvent(new DragEvent('drop', {dataTransfer})); }");
    };
    drop("'西游.txt', 'scan.pdf'");
    ASSERT_TRUE(page::waitFor("li.done + li.failed"));
    EXPECT_EVENTUALLY(importedTitles() == QStringList{"西游"});
    drop("'more.txt'");
    ASSERT_TRUE(page::waitUntil("document.querySelector('li.failed:nth-child(3) .state')?.textContent == '" +
                                localized("StringWifiReplyShelfIsFull") + "'"));
    page::screenshot("wifi-page");
}

// The page is not left waiting while the phone asks whether to replace a book: it says that the phone asks, and then
// what the user chose there.
TEST(WifiImport, ThePageHearsAtOnceThatThePhoneAsksAndLaterWhatTheUserChose) {
    App app;
    app.launch();
    const QUrl server = openSheet();
    EXPECT_EQ(upload(server, "西游.txt", sampleNovel(1)), 200);
    auto* browser = ui::mainWindow()->add<WebView>(screenBounds());
    browser->load(server.toString());
    ASSERT_TRUE(page::waitFor("#drop"));

    const auto dropAgain = [](int row, const QString& more = {}) {
        page::evaluate("{ const dataTransfer = new DataTransfer();"
                       "for (const name of ['西游.txt'" +
                       more +
                       "]) dataTransfer.items.add(new File(['第一章\\n正文'], name));"
                       "document.dispatchEvent(new DragEvent('drop', {dataTransfer})); }");
        const QString state = QString("document.querySelector('li:nth-child(%1).asking .state')?.textContent").arg(row);
        EXPECT_TRUE(page::waitUntil(state + " == '" + localized("StringWifiReplyAsking").arg("西游.txt") + "'"));
        EXPECT_TRUE(ui::waitForView(localized("StringWifiVCCover")));
    };
    // The next book goes on its way meanwhile.
    dropAgain(1, ", '红楼.txt'");
    EXPECT_TRUE(page::waitFor("li.asking:nth-child(1) + li.done"));
    page::screenshot("wifi-page-asking");
    ui::tap(localized("StringWifiVCCover"));
    EXPECT_TRUE(page::waitFor("li.done:nth-child(1)"));
    EXPECT_EQ(storedBytes("西游.txt"), "第一章\n正文");

    dropAgain(3);
    ui::tap(localized("StringCommonCancel"));
    EXPECT_TRUE(page::waitUntil("document.querySelector('li.kept:nth-child(3) .state')?.textContent == '" +
                                localized("StringWifiReplyDeclined").arg("西游.txt") + "'"));
    page::screenshot("wifi-page-declined");
    EXPECT_EQ(importedTitles(), (QStringList{"西游", "红楼"}));
}

// What a person at the computer uses: curl, and the page in a real browser. Neither waits for the user on the phone.
TEST(WifiImport, CurlAndARealBrowserHearThatThePhoneAsksAndThenWhatTheUserChose) {
    App app;
    app.launch();
    const QUrl server = openSheet();
    EXPECT_EQ(upload(server, "西游.txt", sampleNovel(1)), 200);
    const auto curl = [](const QStringList& arguments) {
        QProcess process;
        process.start(QStandardPaths::findExecutable("curl"), QStringList{"-s", "-i", "--max-time", "30"} + arguments);
        EXPECT_TRUE(
            waitWithoutTime([&] { return process.waitForFinished(5) || process.state() == QProcess::NotRunning; }));
        const QString reply = QString::fromUtf8(process.readAllStandardOutput());
        const QString location = QRegularExpression("\\nLocation: (\\S+)").match(reply).captured(1);
        return std::tuple{reply.section(' ', 1, 1).toInt(), reply.section("\r\n\r\n", -1), location};
    };
    const auto [status, message, question] =
        curl({"-F", "file=@" + scratchFile("西游.txt", sampleNovel(2)), server.toString()});
    EXPECT_EQ(status, 202);
    EXPECT_EQ(message, localized("StringWifiReplyAsking").arg("西游.txt"));
    ASSERT_TRUE(ui::waitForView(localized("StringWifiVCCover")));
    ui::tap(localized("StringWifiVCCover"));
    const QString asked = server.resolved(QUrl(question)).toString();
    // The reader's choice is taken at once but the import that follows takes its time; meanwhile the question is
    // still answered with 202, and curl asks again as the page does.
    constexpr int kAsks = 50;
    auto answer = curl({asked});
    for (int asks = 1; std::get<0>(answer) == 202 && asks < kAsks; ++asks) {
        const QDeadlineTimer pause(100);
        ASSERT_TRUE(waitWithoutTime([&] { return Activity::isIdle() && pause.hasExpired(); }));
        answer = curl({asked});
    }
    EXPECT_EQ(answer, std::tuple(200, localized("StringWifiReplyImported").arg("西游.txt"), QString()));
    EXPECT_EQ(storedBytes("西游.txt"), sampleNovel(2));

    const std::unique_ptr<HeadlessBrowser> browser = HeadlessBrowser::open(server, {320, 568});
    if (!browser)
        GTEST_SKIP() << "no headless browser is installed";
    ASSERT_TRUE(browser->waitUntil("!!document.querySelector('#drop')"));
    browser->evaluate("{ const dataTransfer = new DataTransfer();"
                      "dataTransfer.items.add(new File(['第一章\\n正文'], '西游.txt'));"
                      "document.dispatchEvent(new DragEvent('drop', {dataTransfer})); }");
    ASSERT_TRUE(browser->waitUntil("document.querySelector('li.asking .state')?.textContent == '" +
                                   localized("StringWifiReplyAsking").arg("西游.txt") + "'"));
    ASSERT_TRUE(ui::waitForView(localized("StringCommonCancel")));
    browser->screenshot("wifi-browser-asking-320");
    ui::tap(localized("StringCommonCancel"));
    EXPECT_TRUE(browser->waitUntil("document.querySelector('li.kept .state')?.textContent == '" +
                                   localized("StringWifiReplyDeclined").arg("西游.txt") + "'"));
    browser->screenshot("wifi-browser-kept-320");
    EXPECT_EQ(storedBytes("西游.txt"), sampleNovel(2));
}

TEST(WifiImport, TheSheetAndThePageReadWellInBothLanguagesOnBothScreens) {
    const auto tour = [](const QString& name) {
        App app;
        app.launch();
        const QUrl server = openSheet();
        ui::screenshot(name + "-sheet");
        Connection connection(server);
        const QByteArray part = formPart("一本名字很长很长的导入小说.txt", sampleNovel(40));
        connection.send(postHead(part.size() * 2) + part);
        ASSERT_TRUE(waitWithoutTime([] { return ui::findContaining("%"); }));
        step(1s);
        ui::screenshot(name + "-uploading");
        connection.cut();
        EXPECT_TRUE(app.shows("StringWifiVCUploadInterruption"));
        step(1s);
        ui::screenshot(name + "-interrupted");
        EXPECT_EQ(upload(server, name + ".txt", sampleNovel(1)), 200);
        EXPECT_TRUE(countIs(1));
        step(1s);
        ui::screenshot(name + "-received");
        Connection again(server);
        beginUpload(again, name + ".txt", sampleNovel(2));
        ASSERT_TRUE(ui::waitForView(localized("StringWifiVCCover")));
        step(1s);
        ui::screenshot(name + "-overwrite");
        EXPECT_EQ(again.status(), 202);
        ui::tap(localized("StringCommonCancel"));
        EXPECT_TRUE(countIs(1));

        auto* browser = ui::mainWindow()->add<WebView>(screenBounds());
        browser->load(server.toString());
        ASSERT_TRUE(page::waitFor("#drop"));
        page::evaluate("{ const dataTransfer = new DataTransfer();"
                       "for (const name of ['" +
                       name +
                       " is the very long file name of a book that goes on.txt', 'scan.pdf', 'broken.epub'])"
                       "  dataTransfer.items.add(new File(['第一章\\n正文'], name));"
                       "document.dispatchEvent(new DragEvent('drop', {dataTransfer})); }");
        ASSERT_TRUE(page::waitFor("li.done + li.failed + li.failed"));
        page::screenshot(name + "-page");
        browser->removeFromSuperview();

        ui::tap(localized("StringWifiVCQuit"));
        Reachability::simulate(NetworkKind::Mobile4G);
        openSheet();
        EXPECT_TRUE(app.shows("StringWifiVCServerOff"));
        ui::screenshot(name + "-off");
    };
    launches({[&] { tour("wifi-zh"); },
              [&] {
                  Device::setProfile({.screenSize = {320, 568}});
                  setLanguage(Language::English);
                  tour("wifi-en");
              }});
}

} // namespace pelio::test
