/*
 * Builds the menu's top bar and looks after the hint that draws the user to the listening button.
 * Whether that button shows is settled once, in the constructor, by whether the listening port is
 * connected, and the title's width follows from it. The hint runs in two steps, a pulse and then a
 * delayed mark. A click on the button records its use and takes the mark away.
 */
#include "Reader/Menu/NVKAuxiliaryTopPanelView.h"

#include "Content/Records/ReadingRecords.h"
#include "Platform/System/Port.h"
#include "Platform/Ui/Pictures.h"
#include "Reader/Controls/EKOImageView.h"
#include "Reader/Controls/PanelParts.h"
#include "Reader/Menu/MenuPorts.h"
#include "Reader/Menu/NVKAuxiliaryViewControllerDelegate.h"

namespace pelio {
namespace {

constexpr double kButtonTop = 20;
constexpr double kButtonSize = 44;
constexpr double kShadowRoom = 2;

constexpr int kMarkFrameCount = 10;
constexpr Duration kMarkDelay = 400ms;
constexpr Duration kMarkDuration = 360ms;

} // namespace

NVKAuxiliaryTopPanelView::NVKAuxiliaryTopPanelView(const QRectF& frame, const EKOThemeManager& theme,
                                                   NVKAuxiliaryViewControllerDelegate& delegate)
    : View(frame), m_theme(theme), m_restingTop(frame.y()) {
    setClipsToBounds(true);
    setAutoresizing(Flexible::Width | Flexible::BottomMargin);
    const PanelParts parts(*this, theme);
    const bool canListen = isPortConnected<MenuAudioBook>();

    parts.addSurface({0, 0, width(), height() - kShadowRoom})->setAutoresizing(Flexible::Width);

    // Equal insets keep the title centred in the panel. At a width of 375 it ends at 275 with
    // listening, 3 short of that button's left edge at 278, and at 319 without, 5 short of the
    // book button at 324.
    const double titleInset = canListen ? 100 : 56;
    m_titleLabel = parts.addLabel({titleInset, kButtonTop, width() - 2 * titleInset, kButtonSize}, "TopPanelTitle", 16);
    m_titleLabel->setAlignment(Qt::AlignHCenter);

    EKOButton* back = parts.addImageButton({0, kButtonTop, 100, kButtonSize}, "menu.back", "rd_top_back_normal",
                                           [&delegate] { delegate.performActionForGobackButton(); });
    back->setImageInsets({11, 11, 67, 11});
    back->setAutoresizing(Flexible::RightMargin);

    parts
        .addImageButton({width() - 51, kButtonTop, kButtonSize, kButtonSize}, "menu.book", "topAuxiliary_more",
                        [&delegate] { delegate.performActionForRightTopButton(); })
        ->setAutoresizing(Flexible::LeftMargin);

    m_audioButton = parts.addImageButton({0, kButtonTop, kButtonSize, kButtonSize}, "menu.listen", "audiobook_topPanel",
                                         [this] { playAudioBookClick(); });
    m_audioButton->setCenterX(width() - kAudioButtonInset);
    m_audioButton->setHidden(!canListen);
    m_audioButton->setAutoresizing(Flexible::RightMargin);

    parts.addShadow(height() - kShadowRoom, PanelParts::ShadowSide::Below);
}

void NVKAuxiliaryTopPanelView::setBookTitle(const QString& title) {
    if (!title.isEmpty())
        m_titleLabel->setText(title);
}

bool NVKAuxiliaryTopPanelView::isViewHiddenOrWillHide() const {
    // Judged by position: with a rest at 0, a panel moved to -65 gives 65 and counts as hidden,
    // while an offset of 2 or less does not.
    return m_restingTop - y() > 2;
}

void NVKAuxiliaryTopPanelView::topViewAudioBookButtonTwinkeNew() {
    m_audioButton->bigTwinke();
    after(kMarkDelay, this, [this] { showTwinkeNew(); });
}

void NVKAuxiliaryTopPanelView::showTwinkeNew() {
    // Checked after the delay, as the button may be clicked in between. A mark that still exists
    // is not doubled.
    if (ReadingRecords::hasEverClickedAudioBook() || m_audioNewMark)
        return;

    auto* mark = m_audioButton->add<EKOImageView>(m_theme, ObserveMode::Night, QRectF(29, 8, 20, 10));
    mark->setName("menu.listen.new");
    mark->updateImageName("audioBook_new");
    m_audioNewMark = mark;

    QList<QImage> frames;
    for (int index = 0; index < kMarkFrameCount; ++index) {
        // By day the names run from day_audioBookTipNew_0 to day_audioBookTipNew_9. Missing
        // pictures are skipped, and with none at all the mark stays still.
        const QString name = QString("%1_audioBookTipNew_%2").arg(m_theme.isNightMode() ? "night" : "day").arg(index);
        if (hasPicture(name))
            frames.append(picture(name));
    }
    if (!frames.isEmpty()) {
        mark->setAnimationImages(frames, kMarkDuration, 1);
        mark->startAnimating();
    }
}

void NVKAuxiliaryTopPanelView::playAudioBookClick() {
    // Recorded before the port acts, so a showTwinkeNew() still waiting finds the click and adds
    // no mark.
    ReadingRecords::userClickedAudioBook();
    if (m_audioNewMark)
        m_audioNewMark->discard();
    port<MenuAudioBook>().performActionForPlayAudioBookButton();
}

} // namespace pelio
