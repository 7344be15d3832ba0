#include "Reader/Settings/NVKMoreColorsViewController.h"

#include "Reader/Controls/PanelParts.h"
#include "Reader/Settings/ThemeButton.h"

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

    const double gap = sheet()->width() * 20 / 320;
    const double left = (sheet()->width() - kColumns * ThemeButton::kSize - (kColumns - 1) * gap) / 2;
    for (int index = 0; index < std::ssize(ThemeButton::kDayStyles); ++index) {
        const QPointF origin(left + index % kColumns * (gap + ThemeButton::kSize),
                             kFirstRowTop + index / kColumns * kRowPitch);
        sheet()->add<ThemeButton>(theme, ThemeButton::kDayStyles[index], origin);
    }
}

} // namespace pelio
