/*
 * Lays out one table row by hand and refills it for each book it is given. The constructor builds
 * the subviews once, each placed from the frame of an earlier one, and setBookModel afterwards
 * changes just their contents and the top of the name. The book is kept in m_book, so that a tap
 * on the button can hand it to the delegate, which does the actual work.
 */
#include "Modules/MoreTabClasses/AutoBuy/PLVAutoBuySetCell.h"

#include "CommonLibs/Models/PLVBookModel.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "Shared/Theme/PLVAppThemeManager.h"

#include <array>
#include <charconv>

namespace pelio {
namespace {

constexpr double kMargin = 15;
constexpr QSizeF kCoverSize{45, 60};
constexpr QSizeF kButtonSize{54, 26};
constexpr double kNameHeight = 14;
constexpr double kFigureHeight = 12;
constexpr double kLineGap = 8;

} // namespace

PLVAutoBuySetCell::PLVAutoBuySetCell() {
    const double width = screenWidth();
    setFrame(QRectF(0, 0, width, kRowHeight));
    // The row itself takes no tap, so it shows no press.
    setSelectionColor(Qt::transparent);
    View* content = bgView();
    contentView()->addSubview(content);

    m_bookImageView = content->add<ImageView>(QRectF(QPointF(kMargin, kMargin), kCoverSize));
    m_bookImageView->setContentMode(ContentMode::AspectFill);
    m_bookImageView->setClipsToBounds(true);

    // Centred in the row: (88 - 26) / 2 puts the top at 31.
    const QRectF button(QPointF(width - kButtonSize.width() - kMargin, (kRowHeight - kButtonSize.height()) / 2),
                        kButtonSize);
    m_autoBuySetButton = content->add<PLVPopSpringButton>(button);
    m_autoBuySetButton->setName("autoBuy.close");

    const double textX = m_bookImageView->frame().right() + 10;
    // The 20 is two gaps of 10, one between cover and text and one between text and button.
    const double textWidth = button.left() - m_bookImageView->frame().right() - 20;
    m_bookNameLabel = content->add<Label>(QRectF(textX, kBookNameLabelTop, textWidth, kNameHeight), QString(),
                                          appFont(14), themeColor("CommonTitleTextColor1"));
    m_chapterNumberLabel =
        content->add<Label>(QRectF(textX, m_bookNameLabel->frame().bottom() + kLineGap, textWidth, kFigureHeight),
                            QString(), appFont(12), themeColor("CommonTitleTextColor2"));
    m_priceLabel =
        content->add<Label>(QRectF(textX, m_chapterNumberLabel->frame().bottom() + kLineGap, textWidth, kFigureHeight),
                            QString(), appFont(12), themeColor("CommonTitleTextColor2"));
    m_chapterNumberLabel->setName("autoBuy.chapters");
    m_priceLabel->setName("autoBuy.price");

    m_autoBuySetButton->setBackgroundColor(themeColor("AutoBuySetButtonBgColor"));
    m_autoBuySetButton->setFont(appFont(12));
    m_autoBuySetButton->setCornerRadius(3);
    m_autoBuySetButton->setTitle(localized("StringAutoBuySetOff"));
    m_autoBuySetButton->setTitleColor(themeColor("CommonTitleTextColor1"));
    m_autoBuySetButton->onClick([this] { autoBuySetAction(); });

    m_separatorLine = content->add<View>(QRectF(kMargin, kRowHeight - hairline(), width, hairline()));
    m_separatorLine->setBackgroundColor(themeColor("UserSecurityCodeButtonColor"));
}

QString PLVAutoBuySetCell::beansText(float beans) {
    // The shortest text that reads back as the same single-precision figure; Qt would widen it to a double first.
    std::array<char, 32> buffer{};
    // No float's shortest form comes near 32 characters, so the conversion cannot run out of room
    // and its error code is not read.
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), beans).ptr;
    QString text = QString::fromLatin1(buffer.data(), end - buffer.data());
    // 12 comes out as "12" and becomes "12.0", while 0.5 already has its point. An exponent form
    // such as "1e+10" is left alone, since a ".0" after it would not be a number.
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += ".0";
    return text;
}

// A null book is still stored, which turns the button's tap into a no-op, but the views keep what
// they showed.
void PLVAutoBuySetCell::setBookModel(const BookPtr& book) {
    m_book = book;
    if (!book)
        return;
    m_bookImageView->setImageUrl(book->coverUrl, picture("bookshelf_default_cover_1"));
    m_bookNameLabel->setText(book->bookName);

    QRectF name = m_bookNameLabel->frame();
    // These books show a name alone, centred at (88 - 14) / 2 = 37. The other two texts are
    // emptied because a reused row may still hold those of an earlier book.
    if (book->isMiguBook()) {
        name.moveTop((kRowHeight - name.height()) / 2);
        m_bookNameLabel->setFrame(name);
        m_chapterNumberLabel->setText({});
        m_priceLabel->setText({});
        return;
    }
    // Brings the name back up in case the row last showed a centred one.
    name.moveTop(kBookNameLabelTop);
    m_bookNameLabel->setFrame(name);
    m_chapterNumberLabel->setText(
        localized("StringAutoBuySetChapterNumber").replace(u'?', QString::number(book->chapterBuyNum)));
    // The beans texts hold neither mark, so the second replacement cannot touch what the first put
    // in.
    m_priceLabel->setText(localized("StringAutoBuySetPriceNumber")
                              .replace(u'?', beansText(book->sdou))
                              .replace(u'!', beansText(book->sTicketDou)));
}

void PLVAutoBuySetCell::autoBuySetAction() {
    if (m_delegate && m_book)
        m_delegate->autoBuyCloseAction(m_book);
}

} // namespace pelio
