/*
 * Lays out the offer to buy a chapter or a whole book: a heading between two lines, the buy
 * button, and below it either the batch button or the monthly link. The setters may come in any
 * order, because m_options remembers whether a batch is offered and whether the link is shown, and
 * the link takes precedence. Clicks go to the delegate if there is one. The spinners take their
 * colour from the theme when they are started and in onThemeChange.
 */
#include "Reader/Pages/NVKPurchaseView.h"

#include "Modules/Purchase/PurchaseMoney.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/Spinner.h"
#include "Platform/Ui/StyledText.h"
#include "Reader/Controls/EKOImageView.h"
#include "Reader/Controls/EKOLabel.h"
#include "Reader/Controls/EKOPureColorView.h"

#include <numbers>

namespace pelio {
namespace {

constexpr double kButtonHeight = 44;
constexpr double kSideMargin = 25;
// From the bottom of the view to the top of the batch button, less the gap between the two buttons.
constexpr double kLowerPart = 140;
constexpr double kHeadingGap = 30;
constexpr double kMarkSize = 29;
constexpr double kLineAlpha = 0.3;
// Screens denser than this get the half-point line.
constexpr double kDenseScale = 1.1;

Spinner::Style spinnerStyle(const EKOThemeManager& theme) {
    return theme.isDarkenMode() ? Spinner::Style::White : Spinner::Style::Gray;
}

// White on a dark page and grey on a light one; used again after construction, since a spinner's
// style is chosen just once from the theme of that moment.
void styleSpinner(Spinner& spinner, const EKOThemeManager& theme) {
    spinner.setColor(theme.isDarkenMode() ? QColor(Qt::white) : QColor(0x99, 0x99, 0x99));
}

} // namespace

// --- The button ---

EKOPurchaseIndicatorButton::EKOPurchaseIndicatorButton(const EKOThemeManager& theme, const QRectF& frame)
    : EKOButton(theme, ObserveMode::Style, frame) {
    setClipsToBounds(true);
    setFont(appFont(16));
    setTitleColorName("Front");

    // The mark sits in the top right corner: on a button 325 points wide it starts at 325 - 29 =
    // 296.
    m_discountMark =
        add<EKOImageView>(theme, ObserveMode::Darken, QRectF(frame.width() - kMarkSize, 0, kMarkSize, kMarkSize));
    m_discountMark->updateImageName("rd_discount_mark");
    m_discountMark->setHidden(true);
    // The label is centred on the mark's top left corner, so that the shift of 14.5 below brings
    // it to the mark's middle. Its width of 41 points is about the diagonal of the 29 point mark.
    m_discountLabel =
        m_discountMark->add<Label>(QRectF(-20.503, -4.5, 41.006, 9), QString(), appFont(8), Qt::white, Qt::AlignCenter);
    // Turned along the mark's diagonal from the middle of the mark, then moved half its height towards the corner,
    // across its own text.
    constexpr double kTowardsCorner = 4.5 / std::numbers::sqrt2;
    m_discountLabel->setTransform(
        {.rotation = std::numbers::pi / 4, .translation = {14.5 + kTowardsCorner, 14.5 - kTowardsCorner}});
    m_discountLabel->setName("page.discount");

    // The border is drawn by a button of its own, so that it can be faded to 0.3 without fading
    // the title.
    m_innerButton = add<EKOButton>(theme, ObserveMode::Darken, QRectF(QPointF(), frame.size()));
    m_innerButton->setCornerRadius(6);
    m_innerButton->setBorder(1, Qt::transparent);
    m_innerButton->setBorderColorName("ReadPagePurchaseBorder");
    m_innerButton->setClipsToBounds(true);
    m_innerButton->setAlpha(0.3);
    // It covers the whole button, so it must let touches through to the button beneath, which has
    // the click handler.
    m_innerButton->setUserInteractionEnabled(false);

    m_waitingTip = add<Spinner>(spinnerStyle(theme));
}

// An invalid discount hides the mark but leaves its last text, so discountText tells something
// current only while showsDiscount is true.
void EKOPurchaseIndicatorButton::setDiscount(double discount) {
    if (!isValidDiscount(discount)) {
        m_discountMark->setHidden(true);
        return;
    }
    m_discountLabel->setText(PurchaseMoney::discountMark(discount));
    m_discountMark->setHidden(false);
}

bool EKOPurchaseIndicatorButton::showsDiscount() const {
    return !m_discountMark->isHidden();
}

QString EKOPurchaseIndicatorButton::discountText() const {
    return m_discountLabel->text();
}

void EKOPurchaseIndicatorButton::updateIndicatorTheme() {
    styleSpinner(*m_waitingTip, themeManager());
}

void EKOPurchaseIndicatorButton::setText(const QString& text, bool withIndicator) {
    setTitle(text);
    if (!withIndicator) {
        m_waitingTip->stopAnimating();
        return;
    }
    // Measured in the font set in the constructor; the two must stay the same, or the spinner
    // moves away from the text or into it.
    const QSizeF size = textSize(text, appFont(16));
    const QPointF centre = m_innerButton->frame().center();
    // The spinner is a square as high as the text, ending 10 points before it. For a text of 100
    // by 20 on a button 325 wide, the centre is 162.5, the spinner runs from 82.5 to 102.5 and the
    // centred text begins at 112.5.
    m_waitingTip->setFrame(QRectF(centre.x() - size.width() / 2 - size.height() - 10, centre.y() - size.height() / 2,
                                  size.height(), size.height()));
    m_waitingTip->startAnimating();
    updateIndicatorTheme();
}

bool EKOPurchaseIndicatorButton::showsIndicator() const {
    return m_waitingTip->isSpinning();
}

// --- The view ---

NVKPurchaseView::NVKPurchaseView(const EKOThemeManager& theme, const QRectF& frame) : View(frame), m_theme(theme) {
    setName("page.purchase");
    const double width = frame.width();
    const double height = frame.height();
    const QFont headingFont = appFont(12);
    const QString heading = localized("StringPurchaseCurrentChapterNeedToBuy");
    const QSizeF titleSize = textSize(heading, headingFont);
    // The layout is measured up from the bottom. In a view 600 points high the buy button runs
    // from 416 to 460, the heading ends at 386 and the batch button runs from 472 to 516.
    const double buyTop = height - kLowerPart - kButtonHeight;

    m_titleLabel = add<EKOLabel>(theme, ObserveMode::Style,
                                 QRectF(0, buyTop - kHeadingGap - titleSize.height(), width, titleSize.height()));
    m_titleLabel->setFont(headingFont);
    m_titleLabel->setText(heading);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setTextColorName("Front");
    m_titleLabel->setNumberOfLines(1);

    m_buyButton =
        add<EKOPurchaseIndicatorButton>(theme, QRectF(kSideMargin, buyTop, width - 2 * kSideMargin, kButtonHeight));
    m_buyButton->setName("page.buy");
    m_buyButton->setTitle(localized("StringPurchaseBuyCurrentChapter"));
    m_buyButton->onClick([this] {
        // The delegate is looked up at the click, so it may be set or cleared after construction.
        if (m_delegate)
            m_delegate->purchaseButtonClick();
    });

    m_batchBuyButton = add<EKOPurchaseIndicatorButton>(
        theme, QRectF(kSideMargin, height - kLowerPart + 12, width - 2 * kSideMargin, kButtonHeight));
    m_batchBuyButton->setName("page.batch");
    m_batchBuyButton->setTitle(localized("StringPurchaseBatchBuyPreferential"));
    m_batchBuyButton->setHidden(true);
    m_batchBuyButton->onClick([this] {
        if (m_delegate)
            m_delegate->batchPurchaseButtonClick();
    });

    // Made without a frame; setMonthlyTitle gives it one that fits the title.
    m_monthlyButton = add<EKOButton>(theme, ObserveMode::Style);
    m_monthlyButton->setName("page.monthly");
    m_monthlyButton->setTitleColorName("Front");
    m_monthlyButton->setFont(headingFont);
    m_monthlyButton->setContentAlignment(Qt::AlignLeft);
    m_monthlyButton->setHidden(true);
    m_monthlyArrow = m_monthlyButton->add<EKOImageView>(theme, ObserveMode::Night);
    m_monthlyArrow->updateImageName("rd_monthly_arrow");
    m_monthlyButton->onClick([this] {
        if (m_delegate)
            m_delegate->monthlyButtonClick();
    });
    m_monthWaitingTip = add<Spinner>(spinnerStyle(theme));
    // Reads the buy button's frame and places the arrow and the spinner, so all of them must have
    // been made before this call.
    setMonthlyTitle(localized("StringMonthlyOpenToReadFree"));

    // Each line ends 15 points short of the heading's text.
    const double lineWidth = static_cast<float>((width - 80 - titleSize.width()) / 2);
    const double lineTop = static_cast<float>(buyTop - kHeadingGap - titleSize.height() / 2);
    for (EKOPureColorView** line : {&m_leftSepLine, &m_rightSepLine}) {
        const double x = line == &m_leftSepLine ? kSideMargin : width - kSideMargin - lineWidth;
        *line = add<EKOPureColorView>(theme, ObserveMode::Darken,
                                      QRectF(x, lineTop, lineWidth, screenScale() > kDenseScale ? 0.5 : 1));
        (*line)->setAlpha(kLineAlpha);
        (*line)->setViewColorName("ReadPagePurchaseLine");
    }
}

// A count above 0 is written into the button's title between prefix and suffix, while 0 or less
// gives the general batch title.
void NVKPurchaseView::setBatchBuyInfo(bool hasBatch, bool isLoading, qint64 freeBatchCount) {
    if (!hasBatch) {
        m_batchBuyButton->setHidden(true);
        m_batchPurchaseCount = 0;
        // Clearing the flag matters as much as hiding the button, since setSupportMonthly(false)
        // would otherwise bring it back.
        m_options &= ~HasBatch;
        return;
    }
    m_options |= HasBatch;
    m_batchPurchaseCount = freeBatchCount;
    // The batch is recorded even while the monthly link is shown, but its button stays hidden,
    // because the two occupy the same place.
    m_batchBuyButton->setHidden((m_options & ShowsMonthly) != 0);
    const QString text = freeBatchCount <= 0
                             ? localized("StringPurchaseBatchBuyPreferential")
                             : localized("StringPurchaseFreeBuyUseCouponPrefix") + QString::number(freeBatchCount) +
                                   localized("StringPurchaseFreeBuyUseCouponSuffix");
    m_batchBuyButton->setText(text, isLoading);
}

void NVKPurchaseView::setDiscount(double discount) {
    m_buyButton->setDiscount(discount);
    m_batchBuyButton->setDiscount(discount);
    // The flag follows the same test that the buttons use for their marks, so the two agree.
    if (EKOPurchaseIndicatorButton::isValidDiscount(discount))
        m_options |= ValidDiscount;
    else
        m_options &= ~ValidDiscount;
}

void NVKPurchaseView::setSupportMonthly(bool offered, bool isNewUser, bool isLoading) {
    if (!offered) {
        // The place becomes free again, so the batch button returns if a batch was offered,
        // whether before or during the time of the link.
        m_batchBuyButton->setHidden((m_options & HasBatch) == 0);
        m_monthWaitingTip->stopAnimating();
        m_monthlyButton->setHidden(true);
        m_options &= ~ShowsMonthly;
        return;
    }
    m_batchBuyButton->setHidden(true);
    m_monthlyButton->setHidden(false);
    if (isLoading) {
        // Coloured at each start, as the theme may have changed since the spinner was made.
        styleSpinner(*m_monthWaitingTip, m_theme);
        m_monthWaitingTip->startAnimating();
    } else {
        m_monthWaitingTip->stopAnimating();
    }
    setMonthlyTitle(localized(isNewUser ? "StringMonthlyOpenToReadFree" : "StringMonthlyRenewToReadFree"));
    m_options |= ShowsMonthly;
}

// The link is as wide as its title and the arrow after it, centred on the screen, with its spinner to its left. The two
// titles are of one width in Chinese; in English the renewal is the longer one and would otherwise be cut short.
void NVKPurchaseView::setMonthlyTitle(const QString& title) {
    const double titleWidth = textSize(title, appFont(12)).width();
    m_monthlyButton->setTitle(title);
    // On a screen 375 wide, a title of 100 gives a link 112 wide from 131.5, with the arrow in its
    // last 8 points and the spinner from 111.5 to 123.5.
    m_monthlyButton->setFrame(QRectF((screenWidth() - titleWidth - 12) / 2,
                                     m_buyButton->frame().bottom() + kHeadingGap - 4, titleWidth + 12, 20));
    m_monthlyArrow->setFrame(QRectF(titleWidth + 4, 4, 8, 12));
    // Placed from the link's new frame, so the link must be moved first.
    m_monthWaitingTip->setFrame(QRectF(m_monthlyButton->frame().x() - 20, m_monthlyButton->frame().y() + 3, 12, 12));
}

bool NVKPurchaseView::showsMonthlySpinner() const {
    return m_monthWaitingTip->isSpinning();
}

// Chooses the wording for a book or a chapter, and while buying runs by itself also starts the buy
// button's spinner. A later call with isAutoBuying false stops it again; the discount mark is not
// affected.
void NVKPurchaseView::setTextForPurchaseIsByBook(bool byBook, bool isAutoBuying) {
    // The lines beside the heading keep the width measured for the chapter's heading.
    m_titleLabel->setText(
        localized(byBook ? "StringPurchaseCurrentBookNeedToBuy" : "StringPurchaseCurrentChapterNeedToBuy"));
    if (isAutoBuying)
        m_buyButton->setText(
            localized(byBook ? "StringPurchaseIsAutoBuyingTheWholeBook" : "StringPurchaseIsAutoBuyingCurrentChapter"),
            true);
    else
        m_buyButton->setText(localized(byBook ? "StringPurchaseBuyTheWholeBook" : "StringPurchaseBuyCurrentChapter"),
                             false);
}

// Recolours just the spinners, which unlike the labels, images and lines are not given the theme
// to observe.
void NVKPurchaseView::onThemeChange() {
    m_buyButton->updateIndicatorTheme();
    m_batchBuyButton->updateIndicatorTheme();
    styleSpinner(*m_monthWaitingTip, m_theme);
}

} // namespace pelio
