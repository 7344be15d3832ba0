#include "Reader/Pages/NVKLastPageViewController.h"

#include "Content/ReaderData/EKODataManager.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/Label.h"
#include "Reader/Theme/EKOThemeManager.h"

namespace pelio {

NVKLastPageViewController::NVKLastPageViewController(EKOThemeManager& theme, ChapterItemPtr chapter)
    : EKOReadPageViewController(theme, new View, std::move(chapter)) {
    const bool isSerializing = EKODataManager::sharedInstance().getBookOptions().testFlag(EKOBookOption::Serializing);
    const QString title =
        localized(isSerializing ? "StringReadPageWaitingForMoreChapter" : "StringReadPageFinishReadingBook");
    const QFont font = appFont(18);
    m_titleLabel = view()->add<Label>(QRectF(0, screenHeight() / 2, screenWidth(), std::ceil(lineHeight(font))), title,
                                      font, Qt::black, Qt::AlignHCenter);
    setThemeColors();
}

void NVKLastPageViewController::refreshViewForThemeChange() {
    setThemeColors();
}

void NVKLastPageViewController::setThemeColors() {
    const bool isNight = themeManager().isNightMode();
    view()->setBackgroundColor(colorWithHex(isNight ? 0x222222 : 0xffffff));
    m_titleLabel->setTextColor(colorWithHex(isNight ? 0x666666 : 0x494949));
}

} // namespace pelio
