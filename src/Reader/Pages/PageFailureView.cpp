/*
 * Builds the message that stands in for a page without text, adds a retry button for the kind that
 * can be tried again, and recolours both when the theme reports a change of style.
 */
#include "Reader/Pages/PageFailureView.h"

#include "Platform/System/Resources.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/Screen.h"
#include "Reader/Theme/EKOThemeManager.h"

namespace pelio {

PageFailureView::PageFailureView(const EKOThemeManager& theme, Kind kind, std::function<void()> retry)
    : NVKCoverEventView(QRectF(0, (screenHeight() - 65) / 2, screenWidth(), kind == Kind::Retry ? 63 : 25)),
      m_kind(kind) {
    const QString message =
        kind == Kind::Retry ? localized("StringReadPageFailedToLoadContent") : localized("StringReadPageBookOffShelf");
    m_message = add<Label>(QRectF(0, 0, width(), 25), message, appFont(17), Qt::black, Qt::AlignHCenter);

    if (kind == Kind::Retry) {
        m_retryButton = add<Button>(QRectF((width() - 96) / 2, 35, 96, 30));
        m_retryButton->setTitle(localized("StringRetry"));
        m_retryButton->setFont(appFont(14));
        m_retryButton->setCornerRadius(3);
        m_retryButton->setClipsToBounds(true);
        m_retryButton->onClick(std::move(retry));
    }

    theme.observe(ObserveMode::Style, this, [this, &theme] { updateStyle(theme); });
    // Gives the first colours at once, without waiting for a theme change; the label was created
    // in plain black.
    updateStyle(theme);
}

void PageFailureView::updateStyle(const EKOThemeManager& theme) {
    m_message->setTextColor(theme.readPageTextColor());
    // A withdrawn book has no button: the pointer keeps its null from the class, and the text is
    // all there is to colour.
    if (!m_retryButton)
        return;

    const char* background = theme.isDarkenMode() ? "rd_retrybutton_darken" : "rd_retrybutton";
    m_retryButton->setBackgroundImage(theme.imageWithName(background, ObserveMode::None));
    m_retryButton->setTitleColor(theme.readPageTextColor());
}

} // namespace pelio
