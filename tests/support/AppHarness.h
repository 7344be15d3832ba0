#pragma once

#include "App/VadavIzudidAppDelegate.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Reachability.h"
#include "Platform/System/Resources.h"
#include "Shared/Navigator.h"
#include "support/TestServer.h"
#include "support/UiDriver.h"

namespace pelio::test {

// The real app, offscreen, with a local server of its own:
//
//     App app;
//     app.server.fail("/api/appinfo");    // whatever must hold before the launch
//     app.launch();
//     app.tapTab(RootTab::Mine);
//     ui::tap(localized("StringSettings"));
//
// Network changes come from Reachability::simulate, links, pushes and fetches from SystemEvents, leaving and returning
// from LifeCycle; restarts are launches().
class App {
public:
    struct Start {
        // Otherwise the first-launch guide counts as seen.
        bool showsGuide = false;
        // Otherwise the reader's listening button counts as tapped before, so its tip stays away.
        bool showsListeningTip = false;
        // The device is activated under this id before the launch, unless it has a user already. Empty leaves the
        // activation to the app.
        QString userId = "9001";
        // With `argument`, a book or link given on the command line.
        LaunchOptions options{};
    };

    // Starts the app and lets the first requests finish. Hardly any time passes on its clock.
    void launch() { launch(Start()); }
    void launch(const Start& start);

    void tapTab(RootTab tab);
    // Imports a file with this name and content, as `pelio BOOK` would but without opening it.
    BookPtr importBook(const QString& fileName, const QByteArray& content);
    // Puts a book of the server's library on the shelf.
    BookPtr addServerBook(const QString& bookID);
    // Opens the reader where the book's record says, and waits until it is the top screen.
    void openBook(const BookPtr& book);

    ViewController* topScreen();
    template <class Screen>
    Screen* topScreen() {
        return dynamic_cast<Screen*>(topScreen());
    }

    // Waits for a toast, or any other view, with the text of this key.
    [[nodiscard]] bool shows(const QString& textKey);
    // What the analytics service has been sent under this number.
    QList<QJsonObject> analyticsEvents(int number);
    // Sends the app to the background, where it uploads its usage log, and back; gives every log uploaded so far.
    QString uploadedStatistics();

    TestServer server;
};

// Activates the device and fills its shelf with server books to the limit, each with a cover already loaded.
void fillShelfWithCoveredBooks();

// A novel of numbered chapters ("第1章 ...") in which no two paragraphs are alike, in UTF-8.
QByteArray sampleNovel(int chapters = 3, int paragraphsPerChapter = 12);

} // namespace pelio::test
