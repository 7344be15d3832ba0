/*
 * Stacks the small print from top to bottom: each text is measured at the view's width and the
 * next is placed under it, so the total height is known only after the last notice. The
 * constructor and a colour change run the same build step, which also refreshes the label pointer
 * and the link's character range. A tap on the first notice is compared with that range, and a hit
 * pushes the rules page onto the main navigation.
 */
#include "Modules/Recharge/PLVRechargeNoticeView.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "Modules/WebPage/PLVPublicWebViewController.h"
#include "Platform/System/Port.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/Gestures.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/Screen.h"
#include "Shared/Navigator.h"

namespace pelio {

namespace {

constexpr double kFontSize = 12;
constexpr double kOuterGap = 32;
constexpr double kNoticeGap = 8;
constexpr double kLineSpacing = 4;
constexpr double kHeadingGap = 12;

QFont noticeFont() {
    return appFont(kFontSize);
}

} // namespace

PLVRechargeNoticeView::PLVRechargeNoticeView(const QRectF& frame, const PLVRechargeMethodDisplayMode& mode)
    : View(frame), m_displayMode(mode) {
    setName("recharge.notice");
    addSubViews();
}

void PLVRechargeNoticeView::configDisplayMode(const PLVRechargeMethodDisplayMode& mode) {
    m_displayMode = mode;
    // The old texts have to go first: addSubViews() only adds, so without this a second set would
    // lie over the first. The link label's pointer is stale until the build step assigns it again.
    discardSubviews();
    addSubViews();
}

void PLVRechargeNoticeView::addSubViews() {
    const double w = width();
    const double content = w - 2 * kMargin;
    const QColor text = m_displayMode.getColor("promptTextColor", 1);
    const QColor line = m_displayMode.getColor("seperatorLineColor", 1);

    const QString headingText = localized("StringMoreTabTips");
    const QSizeF heading = textSize(headingText, noticeFont());
    // Each rule gets half of what the heading and its two gaps leave. With a width of 375 and a
    // heading 45 wide, content is 345 and side is (345 - 45 - 24) / 2 = 138, so the rules start at
    // 15 and 222.
    const double side = (content - heading.width() - 2 * kHeadingGap) / 2;
    const double lineY = kOuterGap + heading.height() / 2;
    for (const double x : {kMargin, w - kMargin - side}) {
        // A heading wider than the content makes side negative; the clamp then gives a rule of no
        // width.
        auto* rule = add<View>(QRectF(x, lineY - hairline() / 2, std::max(0.0, side), hairline()));
        rule->setBackgroundColor(line);
    }
    auto* title = add<Label>(QRectF((w - heading.width()) / 2, kOuterGap, heading.width(), heading.height()),
                             headingText, noticeFont(), text);
    title->setName("recharge.notice.heading");

    // Wrapped lines start under the text after the number.
    const double indent = textSize(QStringLiteral("4、"), noticeFont()).width();
    const auto notice = [&](const QString& key, double y) {
        auto* label = add<Label>(QRectF(kMargin, y, content, kFontSize), localized(key), noticeFont(), text);
        label->setNumberOfLines(0);
        label->setLineSpacing(kLineSpacing);
        label->setHeadIndent(indent);
        // Measured last, because line spacing and indent both affect the wrapped height; the
        // height given at creation is only a placeholder.
        label->setHeight(label->sizeThatFits({content, kUnbounded}).height());
        return label;
    };

    double y = kOuterGap + heading.height() + kOuterGap;
    m_linkLabel = notice("StringRechargePageNoticTextLineOne", y);
    m_linkLabel->setName("recharge.notice.one");
    // Without the link text in the notice there is no link to show.
    const QString link = localized("StringRechargePageJumpHelp");
    // The position is -1 when the localized notice lacks the link text, and the label then gets
    // neither colour run nor gesture.
    m_linkStart = m_linkLabel->text().indexOf(link);
    m_linkLength = link.size();
    if (m_linkStart >= 0) {
        m_linkLabel->addRun(TextRun{m_linkStart, m_linkLength, m_displayMode.getColor("promptLinkTextColor", 1)});
        m_linkLabel->setUserInteractionEnabled(true);
        m_linkLabel->addGesture<TapGesture>([this](TapGesture& tap) {
            const qsizetype index = m_linkLabel->characterAt(tap.locationIn(m_linkLabel));
            // The range is half open: a link of 4 characters starting at 10 answers to 10 through
            // 13.
            if (index >= m_linkStart && index < m_linkStart + m_linkLength)
                openRechargeRule();
        });
    }
    y = m_linkLabel->bottom();
    for (const char* key : {"StringRechargePageNoticTextLineTwo", "StringRechargePageNoticTextLineThree",
                            "StringRechargePageNoticTextLineFour"})
        y = notice(key, y + kNoticeGap)->bottom();

    // The owner places views by this view's bottom, so the height must be final when the build
    // step returns.
    setHeight(y + kOuterGap);
    setBackgroundColor(m_displayMode.getColor("backgroundColor", 1));
}

void PLVRechargeNoticeView::openRechargeRule() {
    // Without a main navigation controller the tap does nothing.
    if (NavigationController* navigation = port<Navigator>().mainNavViewController())
        navigation->pushViewController(new PLVPublicWebViewController(
            localized("StringRechargePageJumpHelp"), PLVAppInfoManager::sharedInstance().rechargeRuleHost(), {},
            WebViewOption::History));
}

} // namespace pelio
