#include "Handlers/WifiTransportManager/PLVImportBooksForWifiView.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Label.h"
#include "Shared/Navigator.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

namespace pelio {
namespace {

const View* line(const char* key) {
    return ui::find(localized(key));
}

// The title area as a book starts to arrive and as the server stops under it.
TEST(ImportSheet, TheTitleLinesMoveUpForAnUploadAndTheAdviceReturnsWhenTheServerStops) {
    auto* sheet = new PLVImportBooksForWifiView("http://192.168.1.20:16000");
    ui::mainWindow()->addSubview(sheet);
    const View* sameNetwork = line("StringWifiVCComputerPhoneTheSameWiFi");
    const View* advice = line("StringWifiVCNotLeaveOrLockScreen");
    ASSERT_TRUE(sameNetwork && advice);
    EXPECT_EQ(line("StringWifiVCServerStart")->y(), 24);
    EXPECT_EQ(advice->y(), sameNetwork->bottom() + 2);

    sheet->uploadStarted();
    test::step(200ms);
    const View* headline = line("StringWifiVCServerStart");
    EXPECT_EQ(headline->y(), 32);
    EXPECT_EQ(advice->y(), headline->bottom() + 4);
    EXPECT_FALSE(ui::isShown(sameNetwork));
    ui::screenshot("wifi-sheet-uploading");

    sheet->updateUploadProgress(0.5);
    sheet->updateWifiState({});
    EXPECT_TRUE(ui::isShown(localized("StringWifiVCServerClose")));
    const View* checkNetwork = line("StringWifiVCCheckYourWiFi");
    ASSERT_EQ(checkNetwork, advice);
    EXPECT_EQ(advice->y(), 32 + headline->height() + 4 + sameNetwork->height() + 2);
    EXPECT_FALSE(ui::isShown(sameNetwork));
    EXPECT_TRUE(ui::isShown(localized("StringWifiVCUploadInterruption")));
}

// An app link ends the import of a sheet on view at once, even while a book is coming in; a sheet in no window
// stays as it is.
TEST(ImportSheet, AnAppLinkEndsTheImportOnlyOfASheetOnView) {
    for (const bool onView : {false, true}) {
        SCOPED_TRACE(onView);
        auto* sheet = new PLVImportBooksForWifiView("http://192.168.1.20:16000");
        if (onView)
            ui::mainWindow()->addSubview(sheet);
        int quits = 0;
        QObject::connect(sheet, &PLVImportBooksForWifiView::quit, [&] { ++quits; });
        sheet->uploadStarted();
        sheet->updateUploadProgress(0.5);
        kCheckNeedExitViews.post();
        EXPECT_EQ(quits, onView ? 1 : 0);
        EXPECT_FALSE(ui::isShown(localized("StringWifiVCWantToQuit")));
        delete sheet;
    }
}

} // namespace
} // namespace pelio
