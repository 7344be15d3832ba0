/*
 * Checks which screens an app link leads to, and how version numbers compare. A navigator that
 * opens nothing stands in for the real one and writes down the calls it gets, along with the
 * request to leave open views, in one list. The link test sends its links through the command
 * manager and compares that list and the returned flag with a table.
 */
#include "App/Commands/PLVCommandManager.h"
#include "App/Update/Versions.h"
#include "Shared/Navigator.h"
#include "support/TestSupport.h"

namespace pelio::test {
namespace {

class RecordingNavigator : public Navigator {
public:
    RecordingNavigator() {
        // Makes this object the receiver of navigation calls, so the command manager reaches it
        // without being handed it.
        connectPort<Navigator>(this);
        kCheckNeedExitViews.observe(processOwner(), [this] { steps << "exit"; });
    }

    void GotoBookShelfAnimated(bool) override { steps << "shelf"; }
    void GotoBookStore(bool) override { steps << "store"; }
    void GotoMine(bool) override { steps << "mine"; }
    void GotoSignIn(bool) override { steps << "signin"; }
    void GotoBookCoverWithBid(const QString& id, bool jump) override { note("cover " + id, jump); }
    void GotoWebviewWithUrl(const QString& url, bool jump) override { note("web " + url, jump); }
    void GotoRecharge(RechargeKind kind, bool jump) override { note("recharge " + QString::number(int(kind)), jump); }

    QStringList steps;

private:
    // The suffix records the `jump` flag, so a test tells "web x" from "web x jump".
    void note(const QString& step, bool jump) { steps << step + (jump ? " jump" : ""); }
};

} // namespace

TEST(AppLinks, AreRoutedOrRefused) {
    using enum PLVCommandSource;
    const QString own = "vadavizudid://internal?";
    // Holds characters that mean something in a link themselves, so it arrives whole only if
    // makeAppLink escapes them.
    const QString prizePage = "https://example.invalid/p?a=1&b=x+y#top";
    // `handled` is the returned flag and `steps` the calls in order; the two are independent.
    // "opensignin" opens the sign-in screen yet returns false, and the unknown module "garden"
    // returns true with no step. Of two "action" keys the last counts, and "+mine+" is read as
    // "mine". A book id must be text: " 12 " is trimmed, the number 12 is refused. "params=[1]" is
    // not an object, so the recharge kind stays 0.
    const struct {
        QString link;
        PLVCommandSource source;
        bool handled;
        QString steps;
    } cases[] = {
        {own + "module=bookshelf&action=openbookshelf&minver=2.5.0.0", OtherApp, true, "exit,shelf"},
        {"davaravaviru://external?module=+mine+&action=x&action=openmine", InsideApp, true, "mine"},
        {own + "module=bookshelf&action=opensignin", InsideApp, false, "signin"},
        {own + "module=bookstore&action=openbookstore", PushWhileRunning, true, "exit,store"},
        {makeAppLink("bookstore", "openbookcover", {{"bookid", " 12 "}}), OtherApp, true, "exit,cover 12 jump"},
        {makeAppLink("bookstore", "openwebview", {{"url", prizePage}}), InsideApp, true, "web " + prizePage},
        {makeAppLink("mine", "recharge", {{"rechargetype", "2"}}), OtherApp, true, "exit,recharge 2 jump"},
        {own + "module=mine&action=recharge&params=[1]", OtherApp, true, "recharge 0 jump"},
        // An address inside "params" keeps its own equals signs; keys are read as they stand, unescaped.
        {own + R"(module=bookstore&action=openwebview&params={"url":"https://example.invalid/p?a=1=2"})", InsideApp,
         true, "web https://example.invalid/p?a=1=2"},
        {own + "mo%64ule=mine&action=openmine", OtherApp, false, ""},
        // The login screen comes over whatever is open.
        {own + "module=mine&action=login", PushWhileRunning, true, ""},
        {own + "module=garden&action=water", OtherApp, true, ""},
        {makeAppLink("bookstore", "openwebview", {{"url", "file:///etc/passwd"}}), OtherApp, false, ""},
        {makeAppLink("bookstore", "openbookcover", {{"bookid", 12}}), OtherApp, false, ""},
        {own + "module=bookshelf&action=openbookstore", OtherApp, false, ""},
        {own + "module=mine&action", OtherApp, false, ""},
        {own + "module=mine&action=open%zzmine", OtherApp, false, ""},
        {own + "module=mine&action=%FF", OtherApp, false, ""},
        {"Vadavizudid://internal?module=mine&action=openmine", OtherApp, false, ""},
        {"vadavizudid://other?module=mine&action=openmine", OtherApp, false, ""},
        {"vadavizudid://internal", OtherApp, false, ""},
        {"", OtherApp, false, ""},
    };
    RecordingNavigator navigator;
    for (const auto& [link, source, handled, steps] : cases) {
        SCOPED_TRACE(link.toStdString());
        // One navigator serves the whole table, so what the previous link left must go first.
        navigator.steps.clear();
        EXPECT_EQ(PLVCommandManager::sharedInstance().handleCommandUrl(link, source), handled);
        pump();
        EXPECT_EQ(navigator.steps.join(','), steps);
    }
}

TEST(Versions, CompareByTheirNumbers) {
    EXPECT_TRUE(isVersionGreater("2.10.0.0", "2.9.0.0"));
    EXPECT_TRUE(isVersionGreater("99.0", "2.5.0.0"));
    EXPECT_TRUE(isVersionGreater("2.5.0.1", "2.5"));
    EXPECT_FALSE(isVersionGreater("2.5.0.0", "2.5.0.0"));
    EXPECT_FALSE(isVersionGreater("", "1"));
}

} // namespace pelio::test
