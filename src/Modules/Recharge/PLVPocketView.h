#pragma once

#include "Platform/System/Clock.h"
#include "Shared/Base/PLVUIView.h"

#include <QList>
#include <QPointer>

namespace pelio {

class Button;
class Label;
class PLVRetryView;
class View;

// What the owner of the wallet strip hears.
class PLVPocketViewDelegate {
public:
    virtual ~PLVPocketViewDelegate() = default;

    virtual void pocketViewMiguCouponClicked() {}
    virtual void pocketViewBeanRemainClicked() {}
    virtual void pocketViewCouponsClicked() {}
    virtual void pocketViewRetryClicked() {}
};

// The wallet strip of the mine tab: the beans, the partner platform's balance and the bean coupons, each a tile under
// its caption. New values count up (or down) to their targets in a short run of steps, and a retry row shows under
// the tiles when a balance could not be read. The owner places `backview` and feeds the values.
class PLVPocketView : public QObject {
public:
    static constexpr double kHeight = 63;
    static constexpr double kHeightWithRetry = 83;
    static constexpr Duration kStepInterval = 40ms;
    static constexpr int kSteps = 10;

    PLVPocketView();
    ~PLVPocketView() override;

    View* backview() const { return m_backview; }
    void setDelegate(QObject* owner, PLVPocketViewDelegate* delegate);

    // The values to count towards at the next count-up.
    void setCacheBeanRemain(double value) { m_cacheBeanRemain = value; }
    void setCacheBookCoupons(double value) { m_cacheBookCoupons = value; }
    void setCacheCoupons(double value) { m_cacheCoupons = value; }
    double curBeanRemain() const { return m_curBeanRemain; }
    double curBookCoupons() const { return m_curBookCoupons; }
    double curCoupons() const { return m_curCoupons; }
    // A figure that could not be read shows as not loaded, never as the zero it holds; once it is read it shows at
    // once, without counting up from that zero.
    void setValuesKnown(bool beanRemain, bool bookCoupons, bool coupons);
    static QString notKnownText() { return QStringLiteral("--"); }
    // Jumps without counting.
    void showValuesAtOnce();
    // Jumps only the values that fell; a rise is left to the next count-up.
    void showFallenValuesAtOnce();

    void switchCacheValueToValueAnimation();
    bool isCounting() const { return m_timer.isActive(); }

    void hiddenPelioPocketView(bool hideOwn, bool hidePartner);
    void setShowNewGuide(bool show);
    void showRetryButton(bool show, bool stopLoading);
    bool autoCheckRetryButtonDoingRefresh();

    Label* beanRemainLabel() const { return m_beanRemainLabel; }
    Label* bookCouponsLabel() const { return m_bookCouponsLabel; }
    Label* couponsLabel() const { return m_couponsLabel; }
    double buttonWidth() const;

    // The steps from one value to another: nine tenths of the way in tenths, then the value itself.
    static QList<double> generateNumberArrayBegin(double begin, double end);

private:
    struct Counter {
        Label* label;
        double* current;
        double* target;
        QString (*format)(double);
        QList<double> steps;
        bool known = true;

        QString text(double value) const { return known ? format(value) : notKnownText(); }
    };

    void switchValueAnimation();
    void layoutTiles();
    void layoutCoupons();
    Button* makeTile(const char* titleKey, const QString& name);
    PLVPocketViewDelegate* delegate() const { return m_owner ? m_delegate : nullptr; }
    QList<Counter*> counters();

    View* m_backview;
    Button* m_beanRemainButton;
    Button* m_miguCouponsButton;
    Button* m_couponsButton;
    Label* m_beanRemainLabel;
    Label* m_bookCouponsLabel;
    Label* m_couponsLabel;
    PLVRetryView* m_reTryView = nullptr;
    QPointer<QObject> m_owner;
    PLVPocketViewDelegate* m_delegate = nullptr;

    double m_cacheBeanRemain = 0, m_cacheBookCoupons = 0, m_cacheCoupons = 0;
    double m_curBeanRemain = 0, m_curBookCoupons = 0, m_curCoupons = 0;
    Counter m_beans, m_partner, m_coupons;
    Timer m_timer;
    int m_step = 0;
};

} // namespace pelio
