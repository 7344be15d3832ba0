/*
 * Shows progress as a child view, the track, whose width is the stored fraction of the bar's own.
 * A new fraction and a layout pass share one frame calculation; a theme change touches only the
 * two background colours.
 */
#pragma once

#include "Platform/Ui/View.h"
#include "Reader/Controls/Themed.h"

#include <algorithm>

namespace pelio {

// A bar that fills from the left as something goes on, both of its colours following the theme.
class EKOProgressBar : public Themed<View> {
public:
    EKOProgressBar(const EKOThemeManager& theme, ObserveMode mode, const QRectF& frame = {})
        : Themed(theme, mode, frame), m_track(add<View>()) {
        setClipsToBounds(true);
        layout();
    }

    // Between 0 and 1.
    double progress() const { return m_progress; }
    void setProgress(double progress) {
        // Values outside the range are pinned: in a bar 200 wide, 0.25 gives a track of 50 and 1.2
        // gives 200.
        m_progress = std::clamp(progress, 0.0, 1.0);
        layout();
    }

    void setColorNamesForBackground(const QString& background, const QString& track) {
        m_backgroundColorName = background;
        m_trackColorName = track;
        updateStyle();
    }

    View* track() const { return m_track; }

    void updateStyle() override {
        // The two colours are independent: an empty name leaves that part as it is.
        if (!m_backgroundColorName.isEmpty())
            setBackgroundColor(themeColor(m_backgroundColorName));
        if (!m_trackColorName.isEmpty())
            m_track->setBackgroundColor(themeColor(m_trackColorName));
    }

protected:
    void layoutSubviews() override { layout(); }

private:
    void layout() { m_track->setFrame(QRectF(0, 0, width() * m_progress, height())); }

    View* m_track;
    double m_progress = 0;
    QString m_backgroundColorName;
    QString m_trackColorName;
};

} // namespace pelio
