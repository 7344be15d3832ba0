/*
 * Checks which launch artwork a screen height selects and how a picture is fitted into a view. The
 * table's names are used twice: as the expected answer of loadTwinkleImage and as pictures that
 * must load, with or without their suffix, at the listed size in points.
 */
#include "App/Launch/PLVLaunchAnimationViewController.h"
#include "Platform/Ui/Pictures.h"
#include "support/TestSupport.h"

namespace pelio::test {

TEST(LaunchAnimation, ArtworkForEachScreenCoversIt) {
    const struct {
        double height;
        const char* name;
        QSizeF points;
    } rows[] = {
        {667, "plv_launchtwinkle_750x1334", {375, 667}},  {736, "plv_launchtwinkle_1242x2208", {414, 736}},
        {568, "plv_launchtwinkle_640x1136", {320, 568}},  {480, "plv_launchtwinkle_640x960", {320, 480}},
        {812, "plv_launchwinkle_1536*2048", {768, 1024}},
    };
    for (const auto& [height, name, points] : rows) {
        EXPECT_EQ(PLVLaunchAnimationViewController::loadTwinkleImage(height), name) << height;
        EXPECT_EQ(PLVLaunchAnimationViewController::loadTwinkleImage(height, false), "plv_launchwinkle_1536*2048")
            << "a tablet " << height << " points high";
        EXPECT_EQ(pointSize(picture(name)), points) << name;
        EXPECT_EQ(pointSize(picture(QString(name) + ".png")), points) << name;
    }
}

TEST(LaunchAnimation, ThePictureTakesTheWidthOrTheHeight) {
    const QSizeF view(375, 667);
    EXPECT_EQ(PLVLaunchAnimationViewController::pictureFrame({750, 1134}, view), QRectF(0, 0, 375, 567));
    // Here the height is the tighter side: 750 * 667 / 1500 gives a width of 333.5, and the 41.5
    // left over is split evenly, 20.75 to the left.
    EXPECT_EQ(PLVLaunchAnimationViewController::pictureFrame({750, 1500}, view), QRectF(20.75, 0, 333.5, 667));
    EXPECT_TRUE(PLVLaunchAnimationViewController::pictureFrame({0, 1134}, view).isEmpty());
}

} // namespace pelio::test
