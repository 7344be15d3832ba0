#pragma once

#include "Modules/Recharge/PLVRechargeDisplayMode.h"
#include "Platform/Ui/View.h"

namespace pelio {

class Label;

// The small print under the recharge offers: a heading between two hairlines and four numbered notices, the first of
// which links to the recharge rules. The view takes the height its texts need at its width.
class PLVRechargeNoticeView : public View {
public:
    static constexpr double kMargin = 15;

    PLVRechargeNoticeView(const QRectF& frame, const PLVRechargeMethodDisplayMode& mode);

    // Builds the content again in the new colours.
    void configDisplayMode(const PLVRechargeMethodDisplayMode& mode);

    // Opens the rules page; a tap on the link does this.
    static void openRechargeRule();

private:
    void addSubViews();

    PLVRechargeMethodDisplayMode m_displayMode;
    Label* m_linkLabel = nullptr;
    qsizetype m_linkStart = -1;
    qsizetype m_linkLength = 0;
};

} // namespace pelio
