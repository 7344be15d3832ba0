/*
 * Builds the whole panel once, in the constructor: the open book on the left, the name and author
 * beside it, then two rows of text buttons at the bottom. The book's right edge decides where the
 * texts start. Each button reports its choice through the one callback given at construction. The
 * labels get their text later, from updateBookName, while the cover's opacity follows night mode.
 */
#include "Reader/Panels/NVKGotoStoreView.h"

#include "Platform/System/Device.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"
#include "Reader/Controls/EKOButton.h"
#include "Reader/Controls/EKOImageView.h"
#include "Reader/Controls/EKOLabel.h"
#include "Reader/Controls/EKOPureColorView.h"
#include "Reader/Controls/ZBTilingPatternView.h"

namespace pelio {
namespace {

constexpr double kBookAreaHeight = 120;
constexpr double kButtonHeight = 48;
constexpr double kPageBorderLeft = 55;
constexpr double kCoverHingeY = 60;
constexpr double kTextGap = 20;
constexpr double kArrowGap = 8;
constexpr QSizeF kCoverSize(78, 104);
constexpr QSizeF kShownCoverSize(50, 65);
constexpr double kCoverTilt = qDegreesToRadians(20.0);
constexpr double kCoverPerspective = 0.01;

} // namespace

NVKGotoStoreView::NVKGotoStoreView(const EKOThemeManager& theme, std::function<void(GotoStoreChoice)> chosen)
    : View(QRectF(0, screenHeight(), screenWidth(), kHeight)), m_theme(theme), m_chosen(std::move(chosen)) {
    // The shadow's picture is repeated along the panel's edge, its top row kept as it is.
    add<ImageView>(QRectF(0, -8, width(), 10), stretchable(theme.imageWithName("rd_tabbar_shadow", ObserveMode::None),
                                                           {0, 1, 0, 0}, ResizingMode::Tile));
    add<EKOPureColorView>(theme, ObserveMode::Night, QRectF(0, 2, width(), height() - 2))
        ->setViewColorName("NavigationBackground");

    // The open book has to come first: its right edge places the texts, and it creates the cover
    // that updateCoverAlpha uses without a null check.
    addBookInfo(addOpenBook() + kTextGap);
    addTextButtons();

    theme.observe(ObserveMode::Night, this, [this] { updateCoverAlpha(); });
    updateCoverAlpha();
}

double NVKGotoStoreView::addOpenBook() {
    // The edge of the pages has the size of the one under the purchase panel's cover.
    const QSizeF border = pointSize(picture("buyView_book_border"));
    auto* pages = add<EKOImageView>(
        m_theme, ObserveMode::Night,
        QRectF(kPageBorderLeft, (kBookAreaHeight - border.height()) / 2, border.width(), border.height()));
    pages->updateImageName("gotoStoreBookPage");

    // The cover is swung open to the left of the pages, hinged on its right edge.
    m_bookCover = add<ImageView>(QRectF({}, kCoverSize));
    // With the anchor in the middle of the right edge, the position below says where that edge
    // lands: x 55 is the left edge of the pages, and y 60 is half the book area's height of 120.
    m_bookCover->setAnchorPoint({1, 0.5});
    m_bookCover->setPosition({kPageBorderLeft, kCoverHingeY});
    // The cover is laid out at 78 by 104 and scaled to 50 by 65, which is about 0.64 across and
    // 0.625 down, before the tilt narrows it further.
    m_bookCover->setTransform({
        .scaleX = kShownCoverSize.width() / kCoverSize.width(),
        .scaleY = kShownCoverSize.height() / kCoverSize.height(),
        .rotationY = kCoverTilt,
        .perspective = kCoverPerspective,
    });
    // As a child of the cover, the mask takes on its tilt, scale and opacity.
    m_bookCover->add<EKOImageView>(m_theme, ObserveMode::Night, m_bookCover->bounds())
        ->updateImageName("gotoStoreBookPage_mask");
    return pages->right();
}

void NVKGotoStoreView::addBookInfo(double left) {
    // On a panel 375 wide the arrow starts at 348, so texts that start at 130 get 348 - 8 - 130 =
    // 210.
    const QRectF arrowFrame(width() - 27, 49, 22, 22);
    // Beside the narrow edge of the pages, a width of the panel's less 106 would run a long name under the arrow.
    const double textWidth = arrowFrame.left() - kArrowGap - left;

    m_bookNameLabel = add<EKOLabel>(m_theme, ObserveMode::Night, QRectF(left, 40, textWidth, 16));
    m_bookNameLabel->setFont(appFont(16));
    m_bookNameLabel->setTextColorName("GoStoreBookName");

    m_authorLabel =
        add<EKOLabel>(m_theme, ObserveMode::Night, QRectF(left, m_bookNameLabel->bottom() + 12, textWidth, 14));
    m_authorLabel->setFont(appFont(12));
    m_authorLabel->setTextColorName("GoStoreBookAuthor");

    // The wide button added below also covers the arrow's frame. Both report BookStore, so the
    // choice is the same whichever of them takes the tap.
    m_goStoreButton = addButton(arrowFrame, "gotoStore.arrow", GotoStoreChoice::BookStore);
    m_goStoreButton->setImageName("rd_bottom_nextchapter");
    addButton({0, 0, width(), kBookAreaHeight}, "gotoStore.book", GotoStoreChoice::BookStore);
}

void NVKGotoStoreView::addTextButtons() {
    // The rows are stacked up from the bottom: with a height of 221, cancel starts at 173 and the
    // shelf at 125. The 5 point pattern strip then fills 120 to 125, right under the book area. A
    // change to kHeight or a row's height must keep this sum.
    const double cancelTop = height() - kButtonHeight;
    const double shelfTop = cancelTop - kButtonHeight;
    const auto addTextButton = [this](double top, const QString& name, const QString& key, GotoStoreChoice choice) {
        EKOButton* button = addButton({0, top, width(), kButtonHeight}, name, choice);
        button->setTitle(localized(key));
        button->setFont(appFont(14));
        button->setTitleColorName("SettingPanelTitle");
    };
    addTextButton(shelfTop, "gotoStore.shelf", "StringGoToStoreTipGoShelf", GotoStoreChoice::BookShelf);
    addTextButton(cancelTop, "gotoStore.cancel", "StringCommonCancel", GotoStoreChoice::Cancel);

    add<ZBTilingPatternView>(m_theme, QRectF(0, shelfTop - 5, width(), 5))->setAlpha(0.6);
    const double lineHeight = Device::profile().model == "iPad" ? 1 : 0.5;
    add<EKOPureColorView>(m_theme, ObserveMode::Night, QRectF(0, cancelTop, width(), lineHeight))
        ->setViewColorName("GotoStoreSpecLine");
}

EKOButton* NVKGotoStoreView::addButton(const QRectF& frame, const QString& name, GotoStoreChoice choice) {
    auto* button = add<EKOButton>(m_theme, ObserveMode::Night, frame);
    button->setName(name);
    // The callback must not be empty, since calling an empty std::function throws.
    button->onClick([this, choice] { m_chosen(choice); });
    return button;
}

// The cover is a plain image view without a theme of its own, so it is dimmed by hand at night.
void NVKGotoStoreView::updateCoverAlpha() {
    m_bookCover->setAlpha(m_theme.isNightMode() ? 0.5 : 1);
}

void NVKGotoStoreView::updateBookName(const QString& name, const QString& author, bool isLocal) {
    m_bookNameLabel->setText(name);
    m_authorLabel->setText(author);
    // Set both ways, so the arrow comes back when a store book follows a local one.
    m_goStoreButton->setHidden(isLocal);
}

} // namespace pelio
