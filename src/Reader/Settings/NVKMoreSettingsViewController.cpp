/*
 * Shows a title bar and a table of two sections with one row each, one for page turning and one
 * for the screen timeout. The controller is the table's source and builds the rows on request. The
 * choices live in the user defaults rather than in members: a row reads its selection there when
 * it is built, and a tap writes it back. A new turning mode is also reported to the owner through
 * the callback.
 */
#include "Reader/Settings/NVKMoreSettingsViewController.h"

#include "Content/ReaderData/EKOReaderUtils.h"
#include "Platform/System/Resources.h"
#include "Platform/System/UserDefaults.h"
#include "Platform/Ui/NavigationController.h"
#include "Reader/Controls/EKOTableView.h"
#include "Reader/Controls/EKOTableViewCell.h"
#include "Reader/Controls/PanelParts.h"
#include "Reader/Root/NVKRootViewController.h"
#include "Reader/Settings/NVKFilterButtonView.h"
#include "Shared/Theme/PLVAppThemeManager.h"
#include "Shared/Theme/PLVGlobalParameterDefine.h"

namespace pelio {
namespace {

constexpr double kRowHeight = 60;
constexpr int kTurningModeSection = 0;
// These two are the button positions in makeTurningModeRow, so they must follow the order of the
// titles there.
constexpr int kCurlChoice = 0;
constexpr int kSlideChoice = 1;

int storedTurningChoice() {
    // The store holds a yes or no for the curl. A value never set reads as no, which selects the
    // slide.
    return UserDefaults::value(NVKRootViewController::kPageCurlKey).toBool() ? kCurlChoice : kSlideChoice;
}

int storedScreenOnOption() {
    const int option = UserDefaults::value(EKOReaderUtils::kScreenOnTypeKey).toInt();
    if (option == EKOReaderUtils::kKeepScreenOn || option == EKOReaderUtils::kSystemScreenTimeout)
        return option;
    // An unknown option is replaced in the store as well, so that whoever reads the key next finds
    // the option that is shown here.
    UserDefaults::setValue(EKOReaderUtils::kScreenOnTypeKey, EKOReaderUtils::kSystemScreenTimeout);
    return EKOReaderUtils::kSystemScreenTimeout;
}

} // namespace

// The theme is kept by reference and must outlive this screen. The callback is called without a
// check, so it must not be empty.
NVKMoreSettingsViewController::NVKMoreSettingsViewController(const EKOThemeManager& theme,
                                                             std::function<void()> turningModeChanged)
    : m_theme(theme), m_turningModeChanged(std::move(turningModeChanged)) {}

StatusBarStyle NVKMoreSettingsViewController::preferredStatusBarStyle() const {
    return m_theme.isNightMode() ? StatusBarStyle::Light : StatusBarStyle::Dark;
}

void NVKMoreSettingsViewController::viewDidLoad() {
    PanelParts(*view(), m_theme).addSurface(view()->bounds(), "SettindBackGround");
    addTitleBar();

    // Moves the top edge alone, so the table fills what the title bar leaves.
    const QRectF tableFrame = view()->bounds().adjusted(0, kNavigationBarHeight, 0, 0);
    auto* table = view()->add<EKOTableView>(m_theme, ObserveMode::Night, tableFrame, TableStyle::Grouped);
    table->setBackgroundColorName("MoreSettingsBackground");
    table->setSeparatorColorName("MoreSettingsSeparator");
    table->setRowHeight(kRowHeight);
    table->setSectionHeaderHeight(35);
    table->setSectionFooterHeight(1);
    // The rows themselves do not react to taps; the buttons inside them do.
    table->setAllowsSelection(false);
    table->setSource(this);
}

void NVKMoreSettingsViewController::addTitleBar() {
    const PanelParts parts(*view(), m_theme);
    const double width = view()->width();
    // The navigation bar's height includes the status bar, so the title and the back button share
    // what lies below it.
    const double barHeight = kNavigationBarHeight - kStatusBarHeight;

    View* bar = parts.addSurface({0, 0, width, kNavigationBarHeight});
    // The app's own line, by day and by night alike.
    auto* line = bar->add<View>(QRectF(0, kNavigationBarHeight - hairline(), width, hairline()));
    line->setName("moreSettings.line");
    line->setBackgroundColor(themeColor("NaviBottomLineBGColor"));

    EKOLabel* title = parts.addLabel({0, kStatusBarHeight, width, barHeight}, "TopPanelTitle", 17,
                                     localized("StringReadPageSettingMoreSettings"));
    title->setAlignment(Qt::AlignHCenter);

    EKOButton* back =
        parts.addImageButton({0, kStatusBarHeight, 100, barHeight}, "moreSettings.back", "rd_top_back_normal", [this] {
            // Outside a navigation controller the tap does nothing.
            if (NavigationController* navigation = navigationController())
                navigation->popViewController();
        });
    back->setContentInsets({-56, 0, 0, 0});
}

TableViewCell* NVKMoreSettingsViewController::cellForRow(TableView& table, IndexPath path) {
    // A new cell is made for each request and none is reused, so the row in it shows what is
    // stored at that moment.
    auto* cell = new EKOTableViewCell(m_theme, ObserveMode::Night);
    cell->setTitleColorName("MoreSettingsTitle");
    cell->setDetailTextColorName("MoreSettingsDetailText");
    cell->setBackgroundColorName("MoreSettingsBackground");

    const QRectF frame(0, 0, table.width(), kRowHeight);
    // The section alone decides, as a section has a single row. Any section but the first gets the
    // screen row, so a third one would need its own case here.
    cell->contentView()->addSubview(path.section == kTurningModeSection ? makeTurningModeRow(frame)
                                                                        : makeScreenOnRow(frame));
    return cell;
}

View* NVKMoreSettingsViewController::makeTurningModeRow(const QRectF& frame) {
    const auto choose = [this](int choice) {
        // The filter view also reports taps on the selected button. Without this check such a tap
        // would have the owner apply a mode that is already in use.
        if (choice == storedTurningChoice())
            return;
        // Stored before the callback, so that an owner who reads the key there finds the new mode.
        // Choice 0 stores true and choice 1 stores false.
        UserDefaults::setValue(NVKRootViewController::kPageCurlKey, choice == kCurlChoice);
        m_turningModeChanged();
    };
    return new NVKFilterButtonView(
        frame, m_theme, "StringReadPageSettingTurningMode",
        {"StringReadPageSettingTurningSimulation", "StringReadPageSettingTurningSlideOverlap"}, storedTurningChoice(),
        choose);
}

View* NVKMoreSettingsViewController::makeScreenOnRow(const QRectF& frame) {
    // A tap applies the option at once and then stores it. Choosing the same option again simply
    // repeats both.
    const auto choose = [](int option) {
        EKOReaderUtils::changeReaderScreenActivateOption(option);
        UserDefaults::setValue(EKOReaderUtils::kScreenOnTypeKey, option);
    };
    // The option serves directly as the button index, in both directions, so the two option
    // constants must match the order of these titles.
    return new NVKFilterButtonView(frame, m_theme, "StringReadPageSettingScreenSaverTime",
                                   {"StringReadPageSettingScreenSaverTimeForEver", "StringReadPageSettingSystem"},
                                   storedScreenOnOption(), choose);
}

} // namespace pelio
