/*
 * Lays the day styles out as a centred grid of theme buttons, which handle their own taps and
 * selection.
 */
#include "Reader/Settings/NVKMoreColorsViewController.h"

#include "Reader/Controls/PanelParts.h"
#include "Reader/Settings/NVKThemeButton.h"

namespace pelio {
namespace {

constexpr double kHeight = 144;
constexpr int kColumns = 5;
constexpr double kFirstRowTop = 22.5;
constexpr double kRowPitch = 64;

} // namespace

NVKMoreColorsViewController::NVKMoreColorsViewController(EKOThemeManager& theme)
    : SheetViewController("colors", kHeight) {
    PanelParts(*sheet(), theme).addSheetBackground();

    // The gap grows with the screen. At a width of 320 it is 20, and the five buttons of 35 leave
    // 32.5 on either side.
    const double gap = sheet()->width() * 20 / 320;
    const double left = (sheet()->width() - kColumns * NVKThemeButton::kSize - (kColumns - 1) * gap) / 2;
    for (int index = 0; index < std::ssize(NVKThemeButton::kDayStyles); ++index) {
        // Fills row by row: index 7 is column 2 of row 1, at 32.5 + 2 * 55 = 142.5 across and 22.5
        // + 64 = 86.5 down.
        const QPointF origin(left + index % kColumns * (gap + NVKThemeButton::kSize),
                             kFirstRowTop + index / kColumns * kRowPitch);
        sheet()->add<NVKThemeButton>(theme, NVKThemeButton::kDayStyles[index], origin);
    }
}

} // namespace pelio
