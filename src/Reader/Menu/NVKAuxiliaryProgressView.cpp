/*
 * Shows the title and position of a chapter, with a button that asks the delegate to go back. Each
 * call with a chapter unhides the view and enables the button; a tap disables it again, so one
 * jump is undone at most once.
 */
#include "Reader/Menu/NVKAuxiliaryProgressView.h"

#include "Reader/Controls/PanelParts.h"
#include "Reader/Menu/NVKAuxiliaryViewControllerDelegate.h"

namespace pelio {

NVKAuxiliaryProgressView::NVKAuxiliaryProgressView(const QRectF& frame, const EKOThemeManager& theme,
                                                   NVKAuxiliaryViewControllerDelegate& delegate)
    : View(frame) {
    setName("menu.progress");
    setHidden(true);
    setCornerRadius(PanelParts::kCornerRadius);
    setClipsToBounds(true);
    setAutoresizing(Flexible::Width | Flexible::TopMargin);

    const PanelParts parts(*this, theme);
    parts.addSurface(bounds(), "ProgressBackground")->setAutoresizing(Flexible::Width);

    m_nameLabel = parts.addLabel({15, 0, width() - 114, height()}, "ProgressChapter", 14);
    m_nameLabel->setElideMode(Qt::ElideMiddle);

    const QRectF returnFrame(width() - height(), 0, height(), height());
    // Ends 10 short of the return button, which is a square as high as the view.
    m_positionLabel = parts.addLabel({returnFrame.x() - 60, 0, 50, height()}, "ProgressChapter", 11);
    m_positionLabel->setAlignment(Qt::AlignRight);
    m_positionLabel->setAlpha(0.5);

    m_returnButton = parts.addImageButton(returnFrame, "menu.return", "rd_Chapter_return", [this, &delegate] {
        // Disabled before the delegate is told, so that if the delegate shows another chapter
        // during this call, the button ends up enabled.
        progressChapterReturnButtonEnabled(false);
        delegate.performActionForprogressChapterReturnButton();
    });
    m_returnButton->setBackgroundImageWithColorName("ProgressUndo");
    m_returnButton->setAutoresizing(Flexible::LeftMargin);
}

void NVKAuxiliaryProgressView::showProgressViewWithChapterTitle(const QString& title, double percent) {
    setHidden(false);
    progressChapterReturnButtonEnabled(true);
    m_nameLabel->setText(title);
    // The value is already in percent and gets one decimal: 12.34 gives "12.3%".
    m_positionLabel->setText(QString::number(percent, 'f', 1) + '%');
}

void NVKAuxiliaryProgressView::progressChapterReturnButtonEnabled(bool enabled) {
    m_returnButton->setEnabled(enabled);
}

} // namespace pelio
