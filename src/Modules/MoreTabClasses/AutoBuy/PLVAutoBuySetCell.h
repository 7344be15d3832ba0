#pragma once

#include "CommonLibs/Models/BookTypes.h"
#include "Shared/Cells/PLVTableViewCommonCell.h"

namespace pelio {

class ImageView;
class Label;
class PLVPopSpringButton;

class PLVAutoBuySetCellDelegate {
public:
    virtual ~PLVAutoBuySetCellDelegate() = default;
    virtual void autoBuyCloseAction(const BookPtr& book) = 0;
};

// One book of the auto-buy settings: its cover and name, what has been bought and spent, and a button that turns
// auto-buy off for it (the delegate does that).
class PLVAutoBuySetCell : public PLVTableViewCommonCell {
public:
    static constexpr double kRowHeight = 88;
    static constexpr double kBookNameLabelTop = 19;

    PLVAutoBuySetCell();

    // Fills the row anew, also when it showed another book before.
    void setBookModel(const BookPtr& book);
    const BookPtr& book() const { return m_book; }
    void setDelegate(PLVAutoBuySetCellDelegate* delegate) { m_delegate = delegate; }

    // Beans as the row shows them: the shortest form of the stored figure, and a whole number with ".0".
    static QString beansText(float beans);

private:
    void autoBuySetAction();

    ImageView* m_bookImageView;
    Label* m_bookNameLabel;
    Label* m_chapterNumberLabel;
    Label* m_priceLabel;
    PLVPopSpringButton* m_autoBuySetButton;
    View* m_separatorLine;
    BookPtr m_book;
    PLVAutoBuySetCellDelegate* m_delegate = nullptr;
};

} // namespace pelio
