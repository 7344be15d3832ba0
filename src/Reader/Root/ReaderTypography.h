#pragma once

namespace pelio {

class EKOThemeManager;
struct EKOFontItem;
struct EKOReadConfig;

// Tells the engine how the reader's pages are to look. A new size or font shows once the root controller is asked to
// `refreshView(true)`.
namespace ReaderTypography {

// Margins, spacing, the size and the chosen font.
void applyConfig(const EKOReadConfig& config);
void applyColors(const EKOThemeManager& theme);

void setFontSize(int size);
// False, with nothing changed, when the font is not on the device or the engine refuses it.
bool setReplaceFont(const EKOFontItem& font);

} // namespace ReaderTypography
} // namespace pelio
