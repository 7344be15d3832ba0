#pragma once

#include "Platform/Ui/Control.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"

#include <map>

namespace pelio {

// A picture and a title over a background, each by state. The picture and the title to its right are centred as a
// pair; the insets of each then shift it by half of (left - right, top - bottom). Mind that QMarginsF takes (left, top,
// right, bottom). The title is white until it is given a colour.
class Button : public Control {
public:
    explicit Button(const QRectF& frame = {});

    void setTitle(const QString& title, ControlState state = ControlState::Normal);
    void setTitleColor(const QColor& color, ControlState state = ControlState::Normal);
    void setImage(const QImage& image, ControlState state = ControlState::Normal);
    void setBackgroundImage(const QImage& image, ControlState state = ControlState::Normal);
    void setFont(const QFont& font);

    QString title(ControlState state = ControlState::Normal) const;
    QColor titleColor(ControlState state = ControlState::Normal) const;
    QImage image(ControlState state = ControlState::Normal) const;
    QImage backgroundImage(ControlState state = ControlState::Normal) const;
    ControlState controlState() const;
    QString currentTitle() const { return title(controlState()); }

    // The button sets their text, colour, picture and frame; the rest (alpha, lines, transform) is the caller's.
    Label* titleLabel() const { return m_titleLabel; }
    ImageView* imageView() const { return m_imageView; }

    void setContentInsets(const QMarginsF& insets);
    void setTitleInsets(const QMarginsF& insets);
    void setImageInsets(const QMarginsF& insets);
    void setContentAlignment(Qt::Alignment alignment); // centred on an axis without a flag
    // Whether a state without a look of its own is shown by fading the normal look. On at first.
    void setDimsWhenHighlighted(bool dims);
    void setDimsWhenDisabled(bool dims);

    QSizeF sizeThatFits(QSizeF limit) const override;

protected:
    // Override these for another arrangement.
    virtual QRectF imageRect() const;
    virtual QRectF titleRect() const;

    void layoutSubviews() override;
    void controlStateChanged() override;

private:
    struct Arrangement {
        QRectF image;
        QRectF title;
    };
    Arrangement arrange() const;
    void refresh();

    std::map<ControlState, QString> m_titles;
    std::map<ControlState, QColor> m_titleColors;
    std::map<ControlState, QImage> m_images;
    std::map<ControlState, QImage> m_backgrounds;
    ImageView* m_backgroundView;
    ImageView* m_imageView;
    Label* m_titleLabel;
    QMarginsF m_contentInsets;
    QMarginsF m_titleInsets;
    QMarginsF m_imageInsets;
    Qt::Alignment m_contentAlignment;
    bool m_dimsWhenHighlighted = true;
    bool m_dimsWhenDisabled = true;
};

} // namespace pelio
