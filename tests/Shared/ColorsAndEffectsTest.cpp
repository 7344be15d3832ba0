#include "Platform/System/Resources.h"
#include "Platform/Ui/Pictures.h"
#include "Shared/Progress/PLVFontUtility.h"
#include "Shared/Progress/PLVLoadingAnimateImageView.h"
#include "Shared/Progress/UIImageEffects.h"
#include "Shared/Theme/PLVAppThemeManager.h"
#include "Shared/Theme/PLVBaseDisplayMode.h"
#include "support/TestSupport.h"

namespace pelio {
namespace {

TEST(Theme, ShipsSoundEntriesAndReportsOthers) {
    PLVAppThemeManager& theme = PLVAppThemeManager::sharedManager();
    EXPECT_EQ(themeColor("AppCommonThemeColor").name(), "#00c98d");
    for (const QString& name : theme.colorsDict().keys())
        EXPECT_NE(themeColor(name), QColor(Qt::black)) << qPrintable(name);

    int reports = 0;
    setMissingResourceHandler([&](const QString&) { ++reports; });
    theme.setColorsDict({{"NoAlpha", QVariantMap{{"HexColor", "#102030"}}}, {"NoEntry", "#102030"}});
    EXPECT_EQ(themeColor("NoAlpha", 1).name(), "#102030");
    for (const char* name : {"NoAlpha", "NoEntry", "Unknown"})
        EXPECT_EQ(themeColor(name), QColor(Qt::black)) << name;
    EXPECT_EQ(reports, 3);
}

TEST(Theme, TheNightNeverFallsBackOnTheDay) {
    PLVBaseDisplayMode colors{.displayDictionaryDay = {{"text", "#323232"}, {"line", "#e2e2e2"}},
                              .displayDictionaryNight = {{"text", "#b3b3b3"}}};
    EXPECT_EQ(colors.getColor("text"), "#323232");

    colors.setNight(true);
    EXPECT_EQ(colors.getColor("text", 1).name(), "#b3b3b3");
    EXPECT_EQ(colors.getColor("line", 1), QColor(Qt::black));
    EXPECT_FALSE(colors.getImageName("line"));
}

TEST(BackgroundEffects, ReduceOnlyWidePicturesAndRefuseTinyOnes) {
    const auto resultSize = [](QSizeF size) {
        return pointSize(UIImageEffects::imageByApplyingDarkEffectToImage(imageWithColor(Qt::red, size)));
    };
    EXPECT_EQ(resultSize({1000, 600}), QSizeF(200, 120));
    EXPECT_EQ(resultSize({500, 300}), QSizeF(500, 300));
    EXPECT_TRUE(resultSize({0.5, 10}).isEmpty());
    EXPECT_TRUE(UIImageEffects::imageByApplyingHeadEffectToImage({}).isNull());
}

TEST(BackgroundEffects, BlurSaturateMaskAndTint) {
    using UIImageEffects::imageByApplyingBlurToImage;
    QImage halves(100, 10, QImage::Format_ARGB32_Premultiplied); // red, then clear
    halves.fill(Qt::transparent);
    QPainter(&halves).fillRect(0, 0, 50, 10, Qt::red);

    const QImage blurred = imageByApplyingBlurToImage(halves, 10, {}, 1);
    EXPECT_NEAR(blurred.pixelColor(50, 5).alpha(), 120, 20);
    EXPECT_EQ(blurred.pixelColor(0, 0), QColor(Qt::red)) << "the edges must not darken";

    QImage red(100, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QImage masked = imageByApplyingBlurToImage(red, 0, {}, 0, halves);
    EXPECT_EQ(masked.pixelColor(10, 5), QColor(54, 54, 54));
    EXPECT_EQ(masked.pixelColor(90, 5), QColor(Qt::red));

    EXPECT_NEAR(UIImageEffects::imageByApplyingDarkEffectToImage(red).pixelColor(99, 9).red(), 153, 1);
}

TEST(NumberPicture, IsAsWideAsItsDigits) {
    EXPECT_EQ(pointSize(PLVFontUtility::numberToImage("12.5")), QSizeF(39, 16));
    EXPECT_EQ(PLVFontUtility::countWidth("x"), 11);
    EXPECT_TRUE(PLVFontUtility::numberToImage({}).isNull());
    EXPECT_EQ(PLVFontUtility::countWidth({}), 0);
    EXPECT_EQ(PLVFontUtility::transformImageArray().size(), 11);
    EXPECT_EQ(PLVFontUtility::transformNumberWidthArray().value(10), 8);
}

TEST(LoadingIndicator, ToastIndicatorsShareOnePassOfFrames) {
    using Style = PLVLoadingAnimateImageView::Style;
    const QList<QImage>& frames = PLVLoadingAnimateImageView::frames(Style::Toast);
    EXPECT_EQ(&frames, &PLVLoadingAnimateImageView::frames(Style::Toast));
    EXPECT_EQ(frames.size(), 50);
    EXPECT_EQ(pointSize(frames.first()), QSizeF(30, 30));
    EXPECT_EQ(pointSize(PLVLoadingAnimateImageView::frames(Style::CoverLoading).first()), QSizeF(20, 20));
    EXPECT_TRUE(PLVLoadingAnimateImageView::imageArrayByName("noSuchFrame").isEmpty());
}

} // namespace
} // namespace pelio
