/*
 * Turns the reader's settings into calls on the shared engine, which holds all the resulting
 * state; nothing is kept here. applyConfig sends the full set of page parameters and then puts the
 * chosen font on top through setReplaceFont. The other functions change colours, size or font
 * alone, without building the parameters again.
 */
#include "Reader/Root/ReaderTypography.h"

#include "Content/ReaderData/EKOReadConfig.h"
#include "Platform/Ui/Screen.h"
#include "Reader/Engine/EKOReadEngine.h"
#include "Reader/Fonts/EKOReaderReourcesManager.h"
#include "Reader/Theme/EKOThemeManager.h"

#include <QFile>

namespace pelio::ReaderTypography {
namespace {

// They clear the header and the footer.
constexpr QMarginsF kDefaultMargins(20, 40, 20, 40);
constexpr float kGoldenRatio = 1.618f;
constexpr float kEngineFontSize = 16;

EKOReadEngine& engine() {
    return EKOReadEngine::sharedInstance();
}

EKOPaginageParams paginageParamsFromConfig(const EKOReadConfig& config) {
    // The maths font is optional: it is registered if its file exists, and its family name is not
    // needed.
    if (const QString mathFont = config.configDir + "/font/STIXMath-Regular.otf"; QFile::exists(mathFont))
        engine().addFont(mathFont);
    const QString family = engine().addFont(EKOReaderReourcesManager::resolveBuiltInFont(config.defaultFontPath));

    // Margins are rounded to whole numbers, and the engine takes them from the top clockwise, not
    // from the left as Qt does.
    const QMargins margins = config.margins.value_or(kDefaultMargins).toMargins();
    return {
        .screenSize = {static_cast<int>(config.screenWidth), static_cast<int>(config.screenHeight)},
        .margin = {margins.top(), margins.right(), margins.bottom(), margins.left()},
        .defaultFontFamilyCJK = family,
        .defaultFontFamilyWesten = family,
        .configDir = config.configDir,
        .cacheDir = config.cacheDir,
        .zoom = static_cast<float>(screenScale()),
        .fontZoom = config.fontSize / kEngineFontSize,
        .lineHeight = kGoldenRatio,
        .paraGap = kGoldenRatio,
    };
}

} // namespace

void applyConfig(const EKOReadConfig& config) {
    engine().enableOrDisableSentenceMode(false);
    engine().setPaginageParams(paginageParamsFromConfig(config));
    setReplaceFont(EKOReaderReourcesManager::sharedInstance().currentFont());
}

void applyColors(const EKOThemeManager& theme) {
    engine().setDefaultColor(theme.readPageTextColor().rgba(), theme.readPageBackgroundColor().rgba());
}

void setFontSize(int size) {
    // The engine takes a ratio to its base size, not a size: 20 gives 20 / 16 = 1.25.
    // paginageParamsFromConfig must use the same base.
    engine().setZoom(static_cast<float>(screenScale()), size / kEngineFontSize);
}

bool setReplaceFont(const EKOFontItem& font) {
    if (!font.isOffline())
        return false;
    const QString family = engine().addFont(font.fontFilePath());
    // An empty family means the file gave no font, and the engine is then not asked to switch.
    return !family.isEmpty() && engine().setReplaceFont(family);
}

} // namespace pelio::ReaderTypography
