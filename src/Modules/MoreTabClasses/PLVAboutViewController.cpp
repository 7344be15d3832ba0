/*
 * Builds a still page from fixed positions: logo, version and licence button measured from the
 * top, contact hints and company name measured from the bottom. Nothing on it changes after
 * loading, and its one action pushes the licences page on the main navigation.
 */
#include "Modules/MoreTabClasses/PLVAboutViewController.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "Modules/MoreTabClasses/PLVOpenSourceViewController.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/Pictures.h"
#include "Shared/Navigator.h"
#include "Shared/Theme/PLVAppThemeManager.h"
#include "Shared/Theme/PLVGlobalParameterDefine.h"
#include "Shared/Views/PLVCustomNavbarView.h"

namespace pelio {
namespace {

const QColor kHintColor{0xb2, 0xb2, 0xb2};
// Up to this many pixels to a point, half a point would blur or vanish, and the bar's line takes a whole point.
constexpr double kCoarseScreenScale = 1.1;
constexpr double kCoarseLineThickness = 1;

} // namespace

void PLVAboutViewController::loadView() {
    PLVUIViewController::loadView();
    auto* bar = view()->add<PLVCustomNavbarView>(localized("StringMoreTabAbout"),
                                                 PLVCustomNavbarItem::back([this] { back(); }));
    bar->bottomLine()->setName("about.titleLine");
    // The scale is pixels to a point, so a screen of scale 1 gets the thicker line and one of 2 or
    // 3 keeps the bar's own.
    if (screenScale() <= kCoarseScreenScale)
        bar->bottomLine()->setHeight(kCoarseLineThickness);
    initDetailView();
}

void PLVAboutViewController::initDetailView() {
    const double width = screenWidth();
    // Lower parts hang from the height: on a screen 667 high the icons start at 568, the line lies
    // at 605 and the company name at 625.
    const double height = screenHeight();

    view()->add<ImageView>(QRectF((width - 80) / 2, 194, 80, 80))->setImage(picture("more_about_logo"));

    auto* version =
        view()->add<Label>(QRectF(0, 294, width, 30),
                           localized("StringAboutTitle") + ' ' + PLVAppSettings::sharedInstance().displayVersion(),
                           appFont(18), themeColor("CommonTitleTextColor1"), Qt::AlignHCenter);
    version->setName("about.version");

    auto* licences = view()->add<Button>(QRectF(width / 2 - 50, 324, 100, 30));
    licences->setName("about.licences");
    licences->setTitle(localized("StringAboutOpenSourceLicense"));
    licences->setTitleColor(themeColor("CommonTitleTextColor2"));
    licences->setFont(appFont(11));
    licences->onClick([this] { openSourceAction(); });

    view()->add<Label>(QRectF(0, height - 42, width, 22), localized("StringAboutCompanyName"), appFont(11),
                       themeColor("CommonTitleTextColor2"), Qt::AlignHCenter);
    QColor line = kHintColor;
    // The alpha goes on a copy, as kHintColor also colours the two hint labels below at full
    // strength.
    line.setAlphaF(0.5);
    view()->add<View>(QRectF(0, height - 62, width, 1))->setBackgroundColor(line);

    view()->add<ImageView>(QRectF(10, height - 99, 22, 22))->setImage(picture("more_feedback_weiboicon"));
    view()->add<Label>(QRectF(42, height - 93, 150, 12), localized("StringFeedbackWeiboTip"), appFont(12), kHintColor);
    // Mirrors the left pair: the icon ends at width - 90, where the label begins, and the
    // right-aligned text ends 10 points from the edge.
    view()->add<ImageView>(QRectF(width - 112, height - 99, 22, 22))->setImage(picture("more_feedback_weixinicon"));
    view()->add<Label>(QRectF(width - 90, height - 93, 80, 12), localized("StringFeedbackWeixinTip"), appFont(12),
                       kHintColor, Qt::AlignRight);
}

void PLVAboutViewController::openSourceAction() {
    port<Navigator>().mainNavViewController()->pushViewController(new PLVOpenSourceViewController);
}

} // namespace pelio
