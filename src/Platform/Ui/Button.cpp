/*
 * Holds a button's titles, colours and pictures by state and shows those of the current state in
 * three subviews. Setters and state changes go through refresh, which picks the values, fades them
 * where the state has no look of its own and asks for a layout. layoutSubviews then places the
 * subviews from arrange, which measures the picture and the label as refresh left them, so refresh
 * has to come first.
 */
#include "Platform/Ui/Button.h"

#include "Platform/Ui/Colors.h"

#include <QPainter>

namespace pelio {
namespace {

constexpr double kHighlightedOpacity = 0.6;
constexpr double kDisabledOpacity = 0.45;

// Looks for the state's own entry, then Normal's, then takes the fallback. SelectedHighlighted
// first tries Selected, or Highlighted if Selected has no entry: with only Normal and Highlighted
// set, it gets Highlighted's value. Normal ends the recursion.
template <class Value>
Value valueFor(const std::map<ControlState, Value>& values, ControlState state, const Value& fallback = {}) {
    if (const auto own = values.find(state); own != values.end())
        return own->second;
    if (state == ControlState::SelectedHighlighted)
        return valueFor(values,
                        values.contains(ControlState::Selected) ? ControlState::Selected : ControlState::Highlighted,
                        fallback);
    return state == ControlState::Normal ? fallback : valueFor(values, ControlState::Normal, fallback);
}

// A null image removes the entry, so that the state falls back again rather than showing nothing.
void setOrErase(std::map<ControlState, QImage>& images, ControlState state, const QImage& image) {
    if (image.isNull())
        images.erase(state);
    else
        images[state] = image;
}

QImage faded(QImage image, double opacity) {
    if (image.isNull() || opacity >= 1)
        return image;
    // The fade is written into the alpha channel, so the image needs a format that has one.
    // DestinationIn then keeps the picture's colours and multiplies its alpha by that of the fill.
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.fillRect(image.rect(), withAlpha(Qt::black, opacity));
    // The painter has to let go of the image before it is returned.
    painter.end();
    return image;
}

// Where a part starts along one axis: `offset` into a group of `length` that is aligned within the room.
double aligned(double roomStart, double room, double length, double offset, double before, double after, bool toStart,
               bool toEnd) {
    // The start wins if both flags are set. Held against an edge, a part is moved by the whole
    // inset on that side, and the opposite inset has no effect.
    if (toStart)
        return roomStart + offset + before;
    if (toEnd)
        return roomStart + room - length + offset - after;
    // Centred, the insets count half: in a room of 100 from 0, a group of 60 with offset 20 and 10
    // before it starts at 20 + 20 + 5 = 45.
    return roomStart + (room - length) / 2 + offset + (before - after) / 2;
}

} // namespace

// Members are initialized in the order the header declares them, so the background is added first,
// then the picture, then the title.
Button::Button(const QRectF& frame)
    : Control(frame), m_backgroundView(add<ImageView>()), m_imageView(add<ImageView>()), m_titleLabel(add<Label>()) {
    m_titleLabel->setAlignment(Qt::AlignCenter);
    refresh();
}

void Button::setTitle(const QString& title, ControlState state) {
    // An empty title is stored like any other, so that state shows no text instead of Normal's.
    // Colours and images differ: an invalid or null one removes the entry.
    m_titles[state] = title;
    refresh();
}

void Button::setTitleColor(const QColor& color, ControlState state) {
    if (color.isValid())
        m_titleColors[state] = color;
    else
        m_titleColors.erase(state);
    refresh();
}

void Button::setImage(const QImage& image, ControlState state) {
    setOrErase(m_images, state, image);
    refresh();
}

void Button::setBackgroundImage(const QImage& image, ControlState state) {
    setOrErase(m_backgrounds, state, image);
    refresh();
}

void Button::setFont(const QFont& font) {
    m_titleLabel->setFont(font);
    setNeedsLayout();
}

QString Button::title(ControlState state) const {
    return valueFor(m_titles, state);
}

QColor Button::titleColor(ControlState state) const {
    return valueFor(m_titleColors, state, QColor(Qt::white));
}

QImage Button::image(ControlState state) const {
    return valueFor(m_images, state);
}

QImage Button::backgroundImage(ControlState state) const {
    return valueFor(m_backgrounds, state);
}

ControlState Button::controlState() const {
    // Disabled hides the other two flags, so a disabled button looks the same whether or not it is
    // selected.
    if (!isEnabled())
        return ControlState::Disabled;
    if (isSelected())
        return isHighlighted() ? ControlState::SelectedHighlighted : ControlState::Selected;
    return isHighlighted() ? ControlState::Highlighted : ControlState::Normal;
}

void Button::setContentInsets(const QMarginsF& insets) {
    m_contentInsets = insets;
    setNeedsLayout();
}

void Button::setTitleInsets(const QMarginsF& insets) {
    m_titleInsets = insets;
    setNeedsLayout();
}

void Button::setImageInsets(const QMarginsF& insets) {
    m_imageInsets = insets;
    setNeedsLayout();
}

void Button::setContentAlignment(Qt::Alignment alignment) {
    m_contentAlignment = alignment;
    setNeedsLayout();
}

void Button::setDimsWhenHighlighted(bool dims) {
    m_dimsWhenHighlighted = dims;
    refresh();
}

void Button::setDimsWhenDisabled(bool dims) {
    m_dimsWhenDisabled = dims;
    refresh();
}

void Button::controlStateChanged() {
    refresh();
}

void Button::refresh() {
    const ControlState state = controlState();
    // Only an entry for exactly this state counts, and a title does not: a Highlighted state with
    // just its own title is still faded. So is SelectedHighlighted when it borrows the picture of
    // Selected.
    const bool hasOwnLook = m_titleColors.contains(state) || m_images.contains(state) || m_backgrounds.contains(state);
    double opacity = 1;
    if (!hasOwnLook && state == ControlState::Disabled)
        opacity = m_dimsWhenDisabled ? kDisabledOpacity : 1;
    else if (!hasOwnLook && isHighlighted())
        opacity = m_dimsWhenHighlighted ? kHighlightedOpacity : 1;

    // A title keeps its runs for as long as it stays the same.
    if (m_titleLabel->text() != title(state))
        m_titleLabel->setText(title(state));
    const QColor color = titleColor(state);
    // Multiplied, so that a translucent colour stays in proportion: alpha 0.5 faded by 0.6 becomes
    // 0.3.
    m_titleLabel->setTextColor(withAlpha(color, color.alphaF() * opacity));
    m_imageView->setImage(faded(image(state), opacity));
    // The background fades half as far as the content: 0.6 becomes 0.8, and 0.45 becomes 0.725.
    m_backgroundView->setImage(faded(backgroundImage(state), (1 + opacity) / 2));
    setNeedsLayout();
}

Button::Arrangement Button::arrange() const {
    const QRectF room = QRectF(QPointF(), size()) - m_contentInsets;

    QSizeF picture = pointSize(image(controlState()));
    // The picture is only ever shrunk, never enlarged. Content insets larger than the button make
    // the room negative, which expandedTo turns into an empty size.
    if (picture.width() > room.width() || picture.height() > room.height())
        picture.scale(room.size().expandedTo({0, 0}), Qt::KeepAspectRatio);

    // Insets that pull the title over the picture also give it that much more room.
    const double gained = -std::min(0.0, m_titleInsets.left() + m_titleInsets.right());
    // A title held against one edge starts its inset away from it, so it has that much less room before the other
    // edge; without this a longer translation runs past the button into its neighbour.
    double pushedIn = 0;
    if (m_contentAlignment.testFlag(Qt::AlignLeft))
        pushedIn = std::max(0.0, m_titleInsets.left());
    else if (m_contentAlignment.testFlag(Qt::AlignRight))
        pushedIn = std::max(0.0, m_titleInsets.right());
    // In a room of 100 with a picture of 30, a left title inset of -10 leaves the title 80. A left
    // inset of 8 on a left-aligned title leaves 62.
    const double titleRoom = std::max(0.0, room.width() - picture.width() + gained - pushedIn);
    QSizeF text = m_titleLabel->sizeThatFits({titleRoom, room.height()});
    // The width is capped whatever the label answers, since it also decides where the pair starts.
    text.setWidth(std::min(text.width(), titleRoom));

    // Across, both parts are aligned as one group as wide as the pair; down, each is aligned by
    // its own height. Centred in 100 without insets, a picture of 20 and a text of 40 start at 20
    // and 40.
    const auto place = [&, pair = picture.width() + text.width()](QSizeF part, double offset, const QMarginsF& insets) {
        const auto has = [this](Qt::AlignmentFlag flag) { return m_contentAlignment.testFlag(flag); };
        return QRectF(QPointF(aligned(room.x(), room.width(), pair, offset, insets.left(), insets.right(),
                                      has(Qt::AlignLeft), has(Qt::AlignRight)),
                              aligned(room.y(), room.height(), part.height(), 0, insets.top(), insets.bottom(),
                                      has(Qt::AlignTop), has(Qt::AlignBottom))),
                      part);
    };
    return {place(picture, 0, m_imageInsets), place(text, picture.width(), m_titleInsets)};
}

QRectF Button::imageRect() const {
    return arrange().image;
}

QRectF Button::titleRect() const {
    return arrange().title;
}

void Button::layoutSubviews() {
    m_backgroundView->setFrame({QPointF(), size()});
    // Asked through the virtual methods, so that a subclass's arrangement is the one used.
    m_imageView->setFrame(imageRect());
    m_titleLabel->setFrame(titleRect());
}

// The limit and the insets of title and picture play no part. A 20 by 20 picture beside a 40 by 16
// text with content insets of 5 gives 70 by 30, or more if the background picture is larger.
QSizeF Button::sizeThatFits(QSizeF) const {
    const QSizeF picture = pointSize(image(controlState()));
    const QSizeF text = m_titleLabel->sizeThatFits({kUnbounded, kUnbounded});
    const QSizeF content(picture.width() + text.width(), std::max(picture.height(), text.height()));
    return content.grownBy(m_contentInsets).expandedTo(pointSize(backgroundImage(controlState())));
}

} // namespace pelio
