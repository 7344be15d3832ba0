#pragma once

#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"

namespace pelio {

// A white title, 32 points high, that changes by rolling the new text down into the place of the old one.
class PLVTitleAnimatedView : public View {
public:
    explicit PLVTitleAnimatedView(const QRectF& frame);

    QString defaultTitle() const { return m_defaultTitle; }
    void setDefaultTitle(const QString& title) { m_defaultTitle = title; }
    // Shows the default title at once.
    void resetDefaultTitle();

    QString title() const { return m_title; }
    // Without `animation` the texts only cross-fade. A change asked for within 0.4 s of the last one is dropped.
    void updateTitle(const QString& title, double fontSize, bool animation = true);
    bool isChangingTitle() const { return m_changing; }
    void setIsChangingTitle(bool changing) { m_changing = changing; }
    void updateFontSize(double fontSize);
    void updateIcon(const QString& pictureName);

    Label* titleLabelA() const { return m_titleLabelA; }
    Label* titleLabelB() const { return m_titleLabelB; }
    Label* currentLabel() const { return m_currentLabel; }
    ImageView* actionIcon() const { return m_actionIcon; }
    void setTitleLabelA(Label* label) { m_titleLabelA = label; }
    void setTitleLabelB(Label* label) { m_titleLabelB = label; }
    void setCurrentLabel(Label* label) { m_currentLabel = label; }
    void setActionIcon(ImageView* icon) { m_actionIcon = icon; }

private:
    Label* addLabel();

    QString m_defaultTitle;
    QString m_title;
    Label* m_titleLabelA;
    Label* m_titleLabelB;
    Label* m_currentLabel;
    ImageView* m_actionIcon;
    bool m_changing = false;
};

} // namespace pelio
