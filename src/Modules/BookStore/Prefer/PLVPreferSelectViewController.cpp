#include "Modules/BookStore/Prefer/PLVPreferSelectViewController.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "Modules/BookStore/Prefer/PLVPreferSelectManager.h"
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

constexpr double kTileWidthScreen = 375; // where tiles have their own size
constexpr double kShortScreen = 480;
constexpr Duration kButtonFade = 240ms;
constexpr Duration kBurst = 513ms;
constexpr int kBurstShapes = 9;
constexpr double kBurstStepDegrees = 40;
constexpr int kTileTag = 9999;
// The least room between a circle and the side of the screen.
constexpr double kEdgeMargin = 8;

struct Genre {
    const char* cid;
    const char* image;
    QPointF centre;
    double shortScreenY;
};

const Genre kGenres[] = {
    {"1", "prebook_prefer_fantasy_1", {47, 154}, 124},    {"51", "prebook_prefer_city_2", {160, 154}, 124},
    {"125", "prebook_prefer_history_3", {273, 154}, 124}, {"41", "prebook_prefer_terror_4", {96, 272}, 232},
    {"21", "prebook_prefer_modern_5", {224, 272}, 232},   {"22", "prebook_prefer_ancient_6", {47, 390}, 340},
    {"259", "prebook_prefer_xianlv_7", {160, 390}, 340},  {"18", "prebook_prefer_school_8", {273, 390}, 340},
};

bool isShortScreen() {
    return screenHeight() <= kShortScreen;
}

int randomBelow(int bound) {
    return static_cast<int>(QRandomGenerator::global()->bounded(bound));
}

// Each tile stands a little off its place, so that the page looks hand-laid.
QPointF shifted(QPointF centre) {
    const double distance = randomBelow(100) / 100.0 * 4;
    const double angle = qDegreesToRadians(static_cast<double>(randomBelow(360)));
    return {centre.x() + std::cos(angle) * distance, centre.y() - std::sin(angle) * distance};
}

void fade(View* view, bool show) {
    const double target = show ? 1 : 0;
    if (view->alpha() != target)
        animate({.duration = kButtonFade, .allowsTouches = true}, [&] { view->setAlpha(target); });
}

} // namespace

PLVPreferSelectViewController::PLVPreferSelectViewController(Type type) : m_type(type) {}

const QStringList& PLVPreferSelectViewController::cids() {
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

    m_titleLabel = view()->add<Label>(QRectF(15, isShort ? 22 : 32, width - 30, 36));
    m_titleLabel->setText(localized("StringPreferTipTitle"));
    m_titleLabel->setFont(appFont(28));
    m_titleLabel->setTextColor(Qt::white);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setMinimumScale(0.7);

    const double smallTop = height - (isShort ? 62.5 : 75);
    const double laterLeft = (width - 2 * 70 - 80) / 2;
    m_laterButton = view()->add<PLVPopSpringButton>(QRectF(laterLeft, smallTop, 70, 25));
    m_laterButton->setName("prefer.later");
    m_laterButton->setTitle(localized("StringPreferLaterSelectTip"));
    m_laterButton->setTitleColor(QColor(255, 255, 255, 128));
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
    m_okButton->setAlpha(0);
    if (m_type == Type::Settings)
        m_okButton->setFrame(QRectF(m_allButton->center() - QPointF(60, 28), QSizeF(120, 56)));
    m_laterButton->onClick([this] { laterClicked(); });
    m_allButton->onClick([this] { allClicked(); });
    m_okButton->onClick([this] { okSelected(); });

    const double zoom = width / 320;
    for (int index = 0; index < static_cast<int>(std::size(kGenres)); ++index) {
        const Genre& genre = kGenres[index];
        const QPointF base = shifted({genre.centre.x(), isShort ? genre.shortScreenY : genre.centre.y()});
        const QVariantMap info{{"imageName", genre.image},
                               {"name", localized(QString("StringPreferTipSting%1").arg(index + 1))},
                               {"cid", genre.cid}};
        // Narrow screens take smaller tiles, so that the outer ones keep clear of the edges.
        const double scale = std::min(1.0, width / kTileWidthScreen) * (randomBelow(11) + 95) / 100.0;
        auto* tile = view()->add<PLVPreferView>(scale, info);
        tile->setName(QString("prefer.tile.%1").arg(genre.cid));
        tile->setTag(kTileTag + index);
        // The outer circles, however large and shifted, keep their distance from the sides of the screen.
        const double least = kEdgeMargin + tile->width() / 2;
        tile->setCenter(QPointF(std::clamp(base.x() * zoom, least, width - least), base.y() * zoom));
        tile->setDelegate(this);
        m_tiles.append(tile);
    }
    if (m_type == Type::Settings) {
        auto* backButton = view()->add<PLVPopSpringButton>(QRectF(4, 20, 44, 44));
        backButton->setName("prefer.back");
        backButton->setImage(picture("titlebar_icon_white_back"));
        backButton->onClick([this] { back(true); });
        // The title keeps clear of the back button.
        m_titleLabel->setFrame(m_titleLabel->frame().adjusted(40, 0, -40, 0));
        // What was chosen on this device may not have reached the server yet; otherwise the server knows.
        auto& manager = PLVPreferSelectManager::sharedInstance();
        if (const QStringList chosen = manager.chosenCids(); !chosen.isEmpty())
            showChosen(chosen);
        else
            manager.fetchChosenCids(this, [this](const QStringList& cids) { showChosen(cids); });
    }
    updateButtonState();
}

void PLVPreferSelectViewController::showChosen(const QStringList& cids) {
    if (m_hasTapped || cids.isEmpty())
        return;
    for (PLVPreferView* tile : m_tiles) {
        const bool chosen = cids.contains(tile->collumId());
        if (chosen == tile->isSelected())
            continue;
        tile->setIsSelected(chosen);
        if (chosen)
            tile->lightSelectAnimation();
    }
    // In the order they were chosen.
    m_selectIds.clear();
    for (const QString& cid : cids)
        if (PLVPreferSelectViewController::cids().contains(cid) && !m_selectIds.contains(cid))
            m_selectIds.append(cid);
    updateButtonState();
}

void PLVPreferSelectViewController::preferViewClicked(PLVPreferView& tile) {
    m_hasTapped = true;
    // The tile has already changed its choice.
    if (tile.isSelected()) {
        reportClick(19003, Stat::Click_PreferSelect_Random_One, Stat::PageView_PreferSelect);
        burstAround(tile);
    }
    updateDataSource(tile);
    updateButtonState();
}

// Nine small shapes fly out of the tile and fade.
void PLVPreferSelectViewController::burstAround(const View& tile) {
    auto* burst = view()->add<View>(QRectF(tile.center() - QPointF(150, 150), QSizeF(300, 300)));
    burst->setUserInteractionEnabled(false);
    for (int i = 0; i < kBurstShapes; ++i) {
        auto* shape =
            burst->add<ImageView>(QRectF(141, 141, 18, 18), picture(QString("dynaPreBookAnimShape_%1").arg(i % 3 + 1)));
        const double angle = qDegreesToRadians(i * kBurstStepDegrees);
        const double distance = randomBelow(73) + 45;
        const QPointF end(150 + std::cos(angle) * distance, 150 - std::sin(angle) * distance);
        shape->setScale(0.2);
        animate({.duration = kBurst, .curve = Curve::EaseOut, .allowsTouches = true}, [&] {
            shape->setFrame(QRectF(end - QPointF(9, 9), QSizeF(18, 18)));
            shape->setScale((randomBelow(5) + 6) / 10.0);
            shape->setAlpha(0);
        });
    }
    after(kBurst, burst, [burst] { burst->deleteLater(); });
}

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
    if (m_type == Type::NewUser)
        fade(m_laterButton, !chosen);
}

void PLVPreferSelectViewController::allClicked() {
    m_hasTapped = true;
    reportClick(19007, Stat::Click_PreferSelect_Choice_All, Stat::PageView_PreferSelect);
    for (PLVPreferView* tile : m_tiles) {
        tile->setIsSelected(true);
        updateDataSource(*tile);
        tile->lightSelectAnimation();
    }
    updateButtonState();
}

void PLVPreferSelectViewController::laterClicked() {
    reportClick(19008, Stat::Click_PreferSelect_Choice_Later, Stat::PageView_PreferSelect);
    if (m_type == Type::Settings)
        return back(true);
    PLVPreferSelectManager::sharedInstance().preferVCSelectedCidsOk(cids().join(','), true, false, [](bool filled) {
        if (filled)
            port<Navigator>().GotoBookStore(true);
    });
    viewcontrollerDismiss();
}

void PLVPreferSelectViewController::reportChoice() const {
    const qsizetype count = m_selectIds.size();
    if (count <= 1)
        reportClick(19002, Stat::Click_PreferSelect_Choice_One, Stat::PageView_PreferSelect);
    else if (count <= 3)
        reportClick(19004, Stat::Click_PreferSelect_Choice_TwoThree, Stat::PageView_PreferSelect);
    else
        reportClick(19005, Stat::Click_PreferSelect_Choice_MoreThanThree, Stat::PageView_PreferSelect);
    reportClick(19006, Stat::Click_PreferSelect_Choice_Ok, Stat::PageView_PreferSelect);
}

void PLVPreferSelectViewController::okSelected() {
    reportChoice();
    auto& manager = PLVPreferSelectManager::sharedInstance();
    const QString choice = m_selectIds.join(',');
    if (m_type == Type::NewUser) {
        view()->setUserInteractionEnabled(false);
        m_okButton->selectedStyleWithType();
        manager.preferVCSelectedCidsOk(choice, true, true, [page = QPointer(this)](bool filled) {
            if (page)
                page->viewcontrollerDismiss();
            if (filled)
                port<Navigator>().GotoBookStore(true);
        });
        after(kLongestWait, this, [this] { viewcontrollerDismiss(); });
        return;
    }

    if (!PLVNetWorkManager::isReachable())
        return PLVToastManager::showNotReachableErrorToastInView();
    PLVToastManager::showToast({}, nullptr, 0ms, PLVToastMark::Spinner);
    view()->setUserInteractionEnabled(false);
    // The outcome is recorded and announced even when the reader has left the page; only the alert needs it.
    manager.preferVCSelectedCidsOk(choice, false, true, [page = QPointer(this)](bool stored) {
        PLVToastManager::dismissToast();
        if (page)
            page->view()->setUserInteractionEnabled(true);
        if (!stored) {
            reportClick(19010, Stat::Click_PreferSelect_Setting_Failure, Stat::PageView_PreferSelect);
            if (page && page->view()->isInWindow())
                PLVToastManager::showNoticeToastWithName("StringSettingFailToast", PLVToastMark::Error);
            return;
        }
        reportClick(19009, Stat::Click_PreferSelect_Setting_Success, Stat::PageView_PreferSelect);
        kUserPreferDidChanged.post();
        if (!page || !page->view()->isInWindow())
            return;
        auto* alert = new AlertView(
            localized("StringSettingPreferSelectSuccess"), localized("StringSettingSuccessToast"),
            localized("StringSettingAlertStayCurrentPageTip"), {localized("StringSettingAlertGotoBookStoreTip")});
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
    if (m_isDismissing || !isViewLoaded() || !view()->isInWindow())
        return;
    m_isDismissing = true;
    animate(
        {.duration = kFadeOut, .allowsTouches = true}, [&] { view()->setAlpha(0); }, this,
        [this](bool) {
            dismiss(false);
            if (completedfunc)
                completedfunc(true);
        });
}

} // namespace pelio
