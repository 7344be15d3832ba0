/*
 * Lays out eight genre tiles, gathers the ids of the chosen ones in one list and hands that list,
 * joined by commas, to the preference manager. A tap on a tile changes the list first and the
 * buttons second, because the list alone decides whether the OK button or the buttons for choosing
 * everything and for later are showing. A new user's page leaves by fading out, on the manager's
 * answer or after a longest wait; the settings page stays until the answer is known and then
 * offers the way to the store. Answers can come after the page has gone, so the callbacks hold it
 * weakly.
 */
#include "Modules/BookStore/Prefer/PLVPreferSelectViewController.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "Modules/BookStore/Prefer/PLVPreferSelectAnimationView.h"
#include "Modules/BookStore/Prefer/PLVPreferSelectManager.h"
#include "Platform/System/Device.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/AlertView.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"
#include "Shared/Navigator.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "Shared/Prefer/PLVPreferView.h"
#include "Shared/Toast/PLVToastManager.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <utility>

namespace pelio {
namespace {

constexpr double kLayoutWidth = 320; // the width the tiles' places are given for
constexpr double kShortScreen = 480;
constexpr double kTabletLift = 140;
constexpr Duration kButtonFade = 240ms;
constexpr Duration kBurst = 513ms;
constexpr int kTileTag = 9999;
constexpr double kTitleHeight = 32;
constexpr double kTitleFontSize = 32;
constexpr double kLaterTitleAlpha = 0.2;

// The centre is given in the 320-point layout, not in screen points. On a short screen only its y
// is exchanged, for shortScreenY, and x stays the same.
struct Genre {
    const char* cid;
    const char* image;
    QPointF centre;
    double shortScreenY;
};

// The order matters beyond the layout: a genre's position gives the number in its localized name's
// key, and cids() lists the ids in this order. The tiles stand in rows of three, two and three,
// 118 points apart, or 108 on a short screen (124, 232, 340).
const Genre kGenres[] = {
    {"1", "prebook_prefer_fantasy_1", {47, 154}, 124},    {"51", "prebook_prefer_city_2", {160, 154}, 124},
    {"125", "prebook_prefer_history_3", {273, 154}, 124}, {"41", "prebook_prefer_terror_4", {96, 272}, 232},
    {"21", "prebook_prefer_modern_5", {224, 272}, 232},   {"22", "prebook_prefer_ancient_6", {47, 390}, 340},
    {"259", "prebook_prefer_xianlv_7", {160, 390}, 340},  {"18", "prebook_prefer_school_8", {273, 390}, 340},
};

bool isShortScreen() {
    return screenHeight() <= kShortScreen;
}

bool isTablet() {
    return Device::profile().model == "iPad";
}

// A tile's place on this screen: the layout's place scaled to the screen's width, and higher up on a tablet.
QPointF adaptPoint(QPointF point) {
    // One factor serves both axes, so the pattern keeps its proportions. On a screen 390 points
    // wide it is 1.21875, and the place (47, 154) becomes about (57.3, 187.7).
    const double zoom = screenWidth() / kLayoutWidth;
    QPointF adapted = point * zoom;
    if (isTablet())
        adapted.ry() -= kTabletLift;
    return adapted;
}

// The places are laid for 320 points, where an outer tile can reach past the screen's edge; such a tile alone is moved
// just far enough in to be seen whole.
QPointF keptOnScreen(QPointF centre, double side) {
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow, when a tile is wider than the screen. With a side of 100 on a 320-point screen x
    // is held within 50 to 270, so 47 becomes 50 and 273 becomes 270.
    const double least = side / 2;
    return {std::clamp(centre.x(), least, std::max(least, screenWidth() - least)), centre.y()};
}

// Gives 0 up to bound - 1; the bound must be positive.
int randomBelow(int bound) {
    return static_cast<int>(QRandomGenerator::global()->bounded(bound));
}

// Each tile stands a little off its place, so that the page looks hand-laid.
QPointF shifted(QPointF centre) {
    // The distance runs from 0 to 3.96 layout points in steps of 0.04. A draw of 50 gives 2
    // points, and with an angle of 90 degrees the tile moves 2 points up, since y grows downwards
    // and the sine is subtracted.
    const double distance = randomBelow(100) / 100.0 * 4;
    const double angle = qDegreesToRadians(static_cast<double>(randomBelow(360)));
    return {centre.x() + std::cos(angle) * distance, centre.y() - std::sin(angle) * distance};
}

void fade(View* view, bool show) {
    const double target = show ? 1 : 0;
    // A view already at its target is left alone, so choosing a second or third tile starts no
    // further fade. Touches stay allowed, so that the reader can go on tapping tiles while the
    // buttons change.
    if (view->alpha() != target)
        animate({.duration = kButtonFade, .allowsTouches = true}, [&] { view->setAlpha(target); });
}

} // namespace

PLVPreferSelectViewController::PLVPreferSelectViewController(Type type) : m_type(type) {}

const QStringList& PLVPreferSelectViewController::cids() {
    // Built on the first call and shared by all later ones. It holds every genre on offer,
    // whatever is chosen on a page; joined, it reads "1,51,125,41,21,22,259,18".
    static const QStringList ids = [] {
        QStringList all;
        for (const Genre& genre : kGenres)
            all.append(genre.cid);
        return all;
    }();
    return ids;
}

void PLVPreferSelectViewController::viewDidLoad() {
    PLVUIViewController::viewDidLoad();
    const double width = view()->width();
    const double height = view()->height();
    const bool isShort = isShortScreen();
    view()->setName("prefer");
    view()->add<ImageView>(view()->bounds(), picture("prebook_prefer_bg"))->setContentMode(ContentMode::ScaleToFill);

    m_titleLabel = view()->add<Label>(QRectF(0, isShort ? 22 : 32, width, kTitleHeight));
    m_titleLabel->setText(localized("StringPreferTipTitle"));
    m_titleLabel->setFont(appFont(kTitleFontSize));
    m_titleLabel->setTextColor(Qt::white);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setMinimumScale(0.7);

    const double smallTop = height - (isShort ? 62.5 : 75);
    // Two buttons of 70 points with a gap of 80 between them are centred as one group. At a width
    // of 320 the left one starts at 50 and the right one at 200.
    const double laterLeft = (width - 2 * 70 - 80) / 2;
    m_laterButton = view()->add<PLVPopSpringButton>(QRectF(laterLeft, smallTop, 70, 25));
    m_laterButton->setName("prefer.later");
    m_laterButton->setTitle(localized("StringPreferLaterSelectTip"));
    m_laterButton->setTitleColor(RGBColorFromHexString(u"#ffffff", kLaterTitleAlpha));
    m_allButton = view()->add<PLVPopSpringButton>(QRectF(laterLeft + 70 + 80, smallTop, 70, 25));
    m_allButton->setName("prefer.all");
    m_allButton->setTitle(localized("StringPreferAllSelectTip"));
    m_allButton->setTitleColor(Qt::white);
    for (Button* button : {static_cast<Button*>(m_laterButton), static_cast<Button*>(m_allButton)}) {
        button->setFont(appFont(16));
        button->setTouchMargins(QMarginsF(10, 10, 10, 10));
    }
    m_okButton = view()->add<PLVPopSpringButton>(QRectF((width - 120) / 2, height - (isShort ? 70 : 88), 120, 56));
    m_okButton->setName("prefer.ok");
    m_okButton->setTitle(localized("StringPreferOkSelectTip"));
    m_okButton->setTitleColor(Qt::white);
    m_okButton->setFont(appFont(20));
    m_okButton->setBorder(1, Qt::white);
    m_okButton->setCornerRadius(2);
    m_okButton->setClipsToBounds(true);
    // Matches the empty choice at the start, so the first updateButtonState() finds this button
    // already at its target.
    m_okButton->setAlpha(0);
    // In the settings the later button stays visible beside OK, so OK is centred on the button for
    // choosing everything instead of on the page. At a width of 320 it covers 175 to 295 and
    // leaves the later button at 50 to 120 free; in the middle, from 100 to 220, it would overlap
    // it.
    if (m_type == Type::Settings)
        m_okButton->setFrame(QRectF(m_allButton->center() - QPointF(60, 28), QSizeF(120, 56)));
    m_laterButton->onClick([this] { laterClicked(); });
    m_allButton->onClick([this] { allClicked(); });
    m_okButton->onClick([this] { okSelected(); });

    for (int index = 0; index < static_cast<int>(std::size(kGenres)); ++index) {
        const Genre& genre = kGenres[index];
        // The random shift is made in layout points, before the scaling, so it grows with the
        // screen like the places themselves.
        const QPointF base = shifted({genre.centre.x(), isShort ? genre.shortScreenY : genre.centre.y()});
        const QVariantMap info{{"imageName", genre.image},
                               {"name", localized(QString("StringPreferTipSting%1").arg(index + 1))},
                               {"cid", genre.cid}};
        // Between 0.95 and 1.05, so the tiles also differ slightly in size.
        const double scale = (randomBelow(11) + 95) / 100.0;
        auto* tile = view()->add<PLVPreferView>(scale, info);
        tile->setName(QString("prefer.tile.%1").arg(genre.cid));
        tile->setTag(kTileTag + index);
        // Keeping the tile on screen comes last, because it must also undo what the random shift
        // and the scaling have done, and it needs the width that the finished tile has taken.
        tile->setCenter(keptOnScreen(adaptPoint(base), tile->width()));
        tile->setDelegate(this);
        m_tiles.append(tile);
    }
    updateButtonState();
}

void PLVPreferSelectViewController::preferViewClicked(PLVPreferView& tile) {
    // The tile has already changed its choice. Every machine the app runs on draws the burst smoothly, so no model is
    // spared it.
    if (tile.isSelected()) {
        reportClickThenEvent(19003, Stat::Click_PreferSelect_Random_One, Stat::PageView_PreferSelect);
        burstAround(tile);
    }
    // The list must be brought up to date before the buttons, which are judged by the list and not
    // by the tiles.
    updateDataSource(tile);
    updateButtonState();
}

// Over everything, taking no touches, and gone once its shapes have faded.
void PLVPreferSelectViewController::burstAround(const View& tile) {
    constexpr double kSide = PLVPreferSelectAnimationView::kSide;
    auto* burst = view()->add<PLVPreferSelectAnimationView>(
        QRectF(tile.center() - QPointF(kSide / 2, kSide / 2), QSizeF(kSide, kSide)));
    burst->setName("prefer.burst");
    burst->startAnimating();
    after(kBurst, burst, [burst] { burst->deleteLater(); });
}

// Brings the list into line with the tile's present state, so calling it twice for the same tile
// does no harm and no id stands in the list twice. The ids keep the order of choosing: tapping 22
// and then 1 gives "22,1".
void PLVPreferSelectViewController::updateDataSource(const PLVPreferView& tile) {
    const QString cid = tile.collumId();
    if (tile.isSelected() && !m_selectIds.contains(cid))
        m_selectIds.append(cid);
    else if (!tile.isSelected())
        m_selectIds.removeAll(cid);
}

void PLVPreferSelectViewController::updateButtonState() {
    const bool chosen = !m_selectIds.isEmpty();
    fade(m_okButton, chosen);
    fade(m_allButton, !chosen);
    // In the settings this button is the way back without storing anything, so it stays whether or
    // not tiles are chosen.
    if (m_type == Type::NewUser)
        fade(m_laterButton, !chosen);
}

void PLVPreferSelectViewController::allClicked() {
    reportClickThenEvent(19007, Stat::Click_PreferSelect_Choice_All, Stat::PageView_PreferSelect);
    // This only marks the tiles and fills the list; nothing is sent until the reader taps OK,
    // which the update after the loop brings up.
    for (PLVPreferView* tile : m_tiles) {
        tile->setIsSelected(true);
        updateDataSource(*tile);
        tile->lightSelectAnimation();
    }
    updateButtonState();
}

void PLVPreferSelectViewController::laterClicked() {
    reportClickThenEvent(19008, Stat::Click_PreferSelect_Choice_Later, Stat::PageView_PreferSelect);
    if (m_type == Type::Settings)
        return back(true);
    // Putting off the choice still fills the shelf: all eight genres are passed for picking books,
    // but the upload flag is false, so they are not sent as the reader's taste. The callback does
    // not touch the page, which starts to fade at once without waiting for the books.
    PLVPreferSelectManager::sharedInstance().preferVCSelectedCidsOk(cids().join(','), true, false, [](bool filled) {
        if (filled)
            port<Navigator>().GotoBookStore(true);
    });
    viewcontrollerDismiss();
}

void PLVPreferSelectViewController::reportChoice() const {
    const qsizetype count = m_selectIds.size();
    // One tile counts for the first event, two or three for the second, four and more for the
    // third. The OK event follows in every case.
    if (count <= 1)
        reportClickThenEvent(19002, Stat::Click_PreferSelect_Choice_One, Stat::PageView_PreferSelect);
    else if (count <= 3)
        reportClickThenEvent(19004, Stat::Click_PreferSelect_Choice_TwoThree, Stat::PageView_PreferSelect);
    else
        reportClickThenEvent(19005, Stat::Click_PreferSelect_Choice_MoreThanThree, Stat::PageView_PreferSelect);
    reportClickThenEvent(19006, Stat::Click_PreferSelect_Choice_Ok, Stat::PageView_PreferSelect);
}

void PLVPreferSelectViewController::okSelected() {
    reportChoice();
    auto& manager = PLVPreferSelectManager::sharedInstance();
    const QString choice = m_selectIds.join(',');
    if (m_type == Type::NewUser) {
        // Blocks a second tap on OK, and changes to the choice, while the answer is awaited.
        view()->setUserInteractionEnabled(false);
        m_okButton->selectedStyleWithType();
        manager.preferVCSelectedCidsOk(choice, true, true, [page = QPointer(this)](bool filled) {
            if (page)
                page->viewcontrollerDismiss();
            if (filled)
                port<Navigator>().GotoBookStore(true);
        });
        // The manager's answer may be slow or may not come, so the page leaves after kLongestWait
        // at the latest. Whichever comes second finds the page gone or already leaving and does
        // nothing to it. An answer after seven seconds can still open the store, as that step does
        // not depend on the page.
        after(kLongestWait, this, [this] { viewcontrollerDismiss(); });
        return;
    }

    // Checked before the spinner and the block on touches, so the page stays usable with its tiles
    // as chosen. The manager is not called, so this choice is not kept for later sending either.
    if (!PLVNetWorkManager::isReachable())
        return PLVToastManager::showNotReachableErrorToastInView();
    PLVToastManager::showToast({}, nullptr, 0ms, PLVToastMark::Spinner);
    view()->setUserInteractionEnabled(false);
    // The outcome is recorded, announced and a failure told even when the reader has left the page; only the alert
    // needs it.
    manager.preferVCSelectedCidsOk(choice, false, true, [page = QPointer(this)](bool stored) {
        PLVToastManager::dismissToast();
        // Touches come back before the outcome is looked at, so that after a failure the reader
        // can tap OK again.
        if (page)
            page->view()->setUserInteractionEnabled(true);
        if (!stored) {
            reportClickThenEvent(19010, Stat::Click_PreferSelect_Setting_Failure, Stat::PageView_PreferSelect);
            PLVToastManager::showNoticeToastWithName("StringSettingFailToast", PLVToastMark::Error);
            return;
        }
        reportClickThenEvent(19009, Stat::Click_PreferSelect_Setting_Success, Stat::PageView_PreferSelect);
        kUserPreferDidChanged.post();
        if (!page || !page->view()->isInWindow())
            return;
        auto* alert = new AlertView(
            localized("StringSettingPreferSelectSuccess"), localized("StringSettingSuccessToast"),
            localized("StringSettingAlertStayCurrentPageTip"), {localized("StringSettingAlertGotoBookStoreTip")});
        // Index 1 leads to the store; any other index takes the page back, if it still exists.
        alert->onClicked(page, [page](int index) {
            if (index == 1)
                port<Navigator>().GotoBookStore(true);
            else if (page)
                page->back(true);
        });
        alert->show();
    });
}

// Once only, and only while the page shows.
void PLVPreferSelectViewController::viewcontrollerDismiss() {
    // The later button, the manager's answer and the timer all end here. The flag is set only once
    // the page really starts to leave, so a call made while it is out of the window does not use
    // up the one dismissal.
    if (m_isDismissing || !isViewLoaded() || !view()->isInWindow())
        return;
    m_isDismissing = true;
    animate(
        {.duration = kFadeOut, .allowsTouches = true}, [&] { view()->setAlpha(0); }, this,
        [this](bool) {
            // The view is already transparent, so the page is removed without another animation,
            // and only then is the owner told.
            dismiss(false);
            if (completedfunc)
                completedfunc(true);
        });
}

} // namespace pelio
