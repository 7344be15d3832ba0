#include "Platform/Ui/TableViewCell.h"

#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Screen.h"

namespace pelio {
namespace {

constexpr double kMargin = 15;
constexpr double kGap = 8;

} // namespace

TableViewCell::TableViewCell() : Cell({0, 0, screenWidth(), 44}) {
    setBackgroundColor(Qt::white);

    m_selectionView = add<View>(bounds());
    m_selectionView->setUserInteractionEnabled(false);
    m_selectionView->setBackgroundColor(QColor(128, 128, 128, 40));
    m_selectionView->setAlpha(0);
    m_selectionView->setAutoresizing(Flexible::Size);

    m_contentView = add<View>(bounds());
    m_contentView->setAutoresizing(Flexible::Size);

    m_separator = add<View>();
    m_separator->setUserInteractionEnabled(false);
    m_separator->setZPosition(1);
}

Label* TableViewCell::textLabel() {
    if (!m_textLabel) {
        m_textLabel = m_contentView->add<Label>(QRectF(), QString(), systemFont(17), QColor(Qt::black));
        setNeedsLayout();
    }
    return m_textLabel;
}

Label* TableViewCell::detailTextLabel() {
    if (!m_detailLabel) {
        m_detailLabel =
            m_contentView->add<Label>(QRectF(), QString(), systemFont(15), colorWithHex(0x8e8e93), Qt::AlignRight);
        setNeedsLayout();
    }
    return m_detailLabel;
}

ImageView* TableViewCell::imageView() {
    if (!m_imageView) {
        m_imageView = m_contentView->add<ImageView>();
        setNeedsLayout();
    }
    return m_imageView;
}

void TableViewCell::setAccessory(Accessory accessory) {
    switch (accessory) {
    case Accessory::None:
        setAccessoryView(nullptr);
        break;
    case Accessory::DisclosureIndicator:
        setAccessoryView(new ImageView(iconPicture("chevron-right", 14, colorWithHex(0xb8b8bd))));
        break;
    case Accessory::Checkmark:
        setAccessoryView(new ImageView(iconPicture("check2", 20, kAccentColor)));
        break;
    }
}

void TableViewCell::setAccessoryView(View* view) {
    // One that has meanwhile been given to another cell is no longer ours to discard.
    if (m_accessoryView && m_accessoryView != view && m_accessoryView->superview() == this)
        m_accessoryView->discard();
    m_accessoryView = view;
    if (view && view->superview() != this)
        addSubview(view);
    setNeedsLayout();
}

void TableViewCell::setSelectionColor(const QColor& color) {
    m_selectionView->setBackgroundColor(color);
}

void TableViewCell::setSeparatorInset(const QMarginsF& inset) {
    m_ownSeparatorInset = inset;
    layOutSeparator();
}

void TableViewCell::setSeparatorHidden(bool hidden) {
    m_separator->setHidden(hidden);
}

void TableViewCell::showSeparator(const QColor& color, const QMarginsF& tableInset, bool closesGroup) {
    m_separator->setBackgroundColor(color);
    m_tableSeparatorInset = tableInset;
    m_closesGroup = closesGroup;
    layOutSeparator();
}

void TableViewCell::layOutSeparator() {
    const QMarginsF inset = m_closesGroup ? QMarginsF() : m_ownSeparatorInset.value_or(m_tableSeparatorInset);
    m_separator->setFrame(inset.left(), height() - hairline(), std::max(0.0, width() - inset.left() - inset.right()),
                          hairline());
}

void TableViewCell::layoutSubviews() {
    layOutSeparator();

    double right = width() - kMargin;
    double contentWidth = width();
    if (m_accessoryView && m_accessoryView->superview() == this) {
        m_accessoryView->setCenter({right - m_accessoryView->width() / 2, height() / 2});
        contentWidth = m_accessoryView->x();
        right = contentWidth - kGap;
    }
    m_contentView->setFrame(0, 0, contentWidth, height());

    double left = kMargin;
    if (m_imageView && !m_imageView->image().isNull()) {
        const QSizeF picture = pointSize(m_imageView->image());
        m_imageView->setFrame({QPointF(left, (height() - picture.height()) / 2), picture});
        left += picture.width() + kMargin;
    }
    if (m_detailLabel) {
        const double textWidth = m_textLabel ? textSize(m_textLabel->text(), m_textLabel->font()).width() : 0;
        const double wanted = textSize(m_detailLabel->text(), m_detailLabel->font()).width();
        const double detailWidth = std::max(std::min(wanted, (right - left) / 3), right - left - textWidth - kGap);
        m_detailLabel->setFrame(right - detailWidth, 0, detailWidth, height());
        right -= detailWidth + kGap;
    }
    if (m_textLabel)
        m_textLabel->setFrame(left, 0, std::max(0.0, right - left), height());
}

void TableViewCell::cellStateChanged(bool animated) {
    const auto change = [this] { m_selectionView->setAlpha(isHighlighted() || isSelected() ? 1 : 0); };
    if (animated)
        animate({.duration = 350ms, .allowsTouches = true}, change);
    else
        change();
}

} // namespace pelio
