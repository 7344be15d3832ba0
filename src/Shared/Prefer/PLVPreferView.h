#pragma once

#include "Platform/System/Clock.h"
#include "Platform/Ui/Animation.h"
#include "Shared/Base/PLVUIView.h"

#include <QPointer>
#include <QVariantMap>

namespace pelio {

class Button;
class ImageView;
class PLVPreferView;

class PLVPreferViewDelegate {
public:
    virtual ~PLVPreferViewDelegate() = default;

    // After a tap has changed the tile's choice.
    virtual void preferViewClicked(PLVPreferView& /*tile*/) {}
};

// One genre on the reading-preference page: a round tile with the genre's picture above its name. A tap chooses it,
// with a dip, a swell, a green flood that shrinks to a ring and a ripple; a second tap lets it go again.
//
// `info` holds "imageName" (the picture; "<name>_selected" is its chosen look), "name" and "cid", the class id.
class PLVPreferView : public PLVUIView {
public:
    PLVPreferView(double scale, const QVariantMap& info);

    bool isSelected() const { return m_isSelected; }
    void setIsSelected(bool selected) { m_isSelected = selected; } // only the flag
    QString collumId() const { return m_collumId; }
    double vScale() const { return m_vScale; }
    const QVariantMap& info() const { return m_info; }
    void setDelegate(PLVPreferViewDelegate* delegate) { m_delegate = delegate; }

    Button* contentButton() const { return m_contentButton; }
    // The ring that marks a chosen tile, while it shows.
    View* maskHideView() const { return m_maskHideView; }

    // Shows the tile as chosen, without the bounce and without telling the delegate.
    void lightSelectAnimation();

    static QString appendSelectedSuffix(const QString& imageName) { return imageName + "_selected"; }

private:
    void configViews();
    void click();
    void selectedMethond();
    void unSelectedMethod();
    void delegateSelected();
    void delegateUnSelectd();
    void rippleAnimation();
    void hideMaskAnimation();
    void unSelectedColorAnim();
    View* makeMaskShowView();
    View* makeRing(double borderWidth);
    void animateRingBorder(double to, Duration duration, Duration delay, std::function<void()> completion);
    void dropRing();

    bool m_isSelected = false;
    PLVPreferViewDelegate* m_delegate = nullptr;
    QString m_collumId;
    double m_vScale;
    QVariantMap m_info;
    Button* m_contentButton = nullptr;
    QPointer<View> m_maskShowView;
    QPointer<View> m_maskHideView;
    ImageView* m_rippleImageView = nullptr;
    ValueAnimator m_ringBorder;
    ValueAnimator m_ringColor;
    Timer m_colorDelay;
};

} // namespace pelio
