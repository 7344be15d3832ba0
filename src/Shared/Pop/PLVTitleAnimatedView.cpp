/*
 * Two labels take turns showing the title. m_currentLabel points at the visible one, while the
 * other rests unseen at kWaitingY; updateTitle swaps the roles, fades one in and the other out,
 * and sends the old label back to the top when the change ends. m_changing is held meanwhile and
 * makes further requests fall away.
 */
#include "Shared/Pop/PLVTitleAnimatedView.h"

#include "Platform/Ui/Animation.h"

namespace pelio {

namespace {

constexpr double kDefaultFontSize = 16;
constexpr Timing kRoll{.duration = 400ms, .curve = Curve::EaseOut};

// The labels' centres.
constexpr double kWaitingY = 0;
constexpr double kShownY = 16;
constexpr double kGoneY = 32;

} // namespace

PLVTitleAnimatedView::PLVTitleAnimatedView(const QRectF& frame) : View(frame) {
    setClipsToBounds(true);
    m_titleLabelA = addLabel();
    m_titleLabelB = addLabel();
    m_titleLabelB->setCenterY(kWaitingY);
    m_titleLabelB->setAlpha(0);
    m_currentLabel = m_titleLabelA;
    m_actionIcon = add<ImageView>(QRectF(0, 6, 20, 20));
}

Label* PLVTitleAnimatedView::addLabel() {
    return add<Label>(QRectF(0, 8, width(), 16), QString(), appFont(kDefaultFontSize), Qt::white, Qt::AlignCenter);
}

void PLVTitleAnimatedView::resetDefaultTitle() {
    m_title = m_defaultTitle;
    m_currentLabel->setText(m_title);
    m_currentLabel->setAlpha(1);
    m_currentLabel->setCenterY(kShownY);
    updateFontSize(kDefaultFontSize);
}

void PLVTitleAnimatedView::updateTitle(const QString& title, double fontSize, bool animation) {
    // An equal title is dropped even when the font size differs; updateFontSize is the way to
    // change only the size.
    if (m_changing || title == m_title)
        return;

    m_title = title;
    m_changing = true;
    m_titleLabelA->removeAllAnimations();
    m_titleLabelB->removeAllAnimations();
    Label* outgoing = m_currentLabel;
    m_currentLabel = outgoing == m_titleLabelA ? m_titleLabelB : m_titleLabelA;
    m_currentLabel->setText(title);
    // Works on m_currentLabel, so it has to follow the swap; before it, the outgoing text would
    // change size.
    updateFontSize(fontSize);
    if (!animation)
        m_currentLabel->setCenterY(kShownY);

    // One roll moves both texts down by a line, the new one in from above and the old one out below; without it they
    // only cross-fade in place.
    const auto change = [&] {
        m_currentLabel->setAlpha(1);
        outgoing->setAlpha(0);
        if (animation) {
            m_currentLabel->setCenterY(kShownY);
            outgoing->setCenterY(kGoneY);
        }
    };
    animate(kRoll, change, this, [this, outgoing](bool) {
        // Runs for an interrupted change too, since otherwise m_changing would stay set and block
        // later titles.
        outgoing->setCenterY(kWaitingY);
        m_changing = false;
    });
}

void PLVTitleAnimatedView::updateFontSize(double fontSize) {
    m_currentLabel->setFont(appFont(fontSize));
}

void PLVTitleAnimatedView::updateIcon(const QString& pictureName) {
    m_actionIcon->setImage(picture(pictureName));
}

} // namespace pelio
