#pragma once

#include "Platform/Ui/View.h"

namespace pelio {

class Label;
class PLVRefreshAnimationView;
class PLVRefreshHeaderView;
class ScrollView;

enum class RefreshHeaderState { Pulling = 0, Normal = 1, Loading = 2, BadNetwork = 3 };

class PLVRefreshHeaderViewDelegate {
public:
    virtual ~PLVRefreshHeaderViewDelegate() = default;

    virtual void refreshHeaderDidTriggerRefresh(PLVRefreshHeaderView&) {}
    virtual bool refreshHeaderDataSourceIsLoading(PLVRefreshHeaderView&) { return false; }
    virtual bool refreshHeaderDataSourceIsReachable(PLVRefreshHeaderView&) { return true; }
};

// The line of status text, in white, that shows while a list is pulled down. Its host passes on the list's moments,
// each with the offset at which the list rests; the header holds the list's top inset open while the refresh runs.
class PLVRefreshHeaderView : public View {
public:
    explicit PLVRefreshHeaderView(const QRectF& frame); // only the origin counts

    void setDelegate(PLVRefreshHeaderViewDelegate* delegate) { m_delegate = delegate; } // not owned
    // How far the list is pulled beyond its rest; it sets the pull line's length at the next scroll.
    void setDragDistance(double distance) { m_dragDistance = distance; }
    double triggerDistance() const { return m_triggerDistance; }
    void setTriggerDistance(double distance) { m_triggerDistance = distance; }

    RefreshHeaderState state() const { return m_state; }
    void setState(RefreshHeaderState state);

    void refreshScrollViewDidScroll(ScrollView& scrollView, QPointF defaultPosition);
    void refreshScrollViewDidEndDragging(ScrollView& scrollView, QPointF defaultPosition);
    void refreshScrollViewDataSourceDidFinishedLoading(ScrollView& scrollView, QPointF defaultPosition);

private:
    bool isLoading();
    bool isReachable();
    void followPull(double pull);
    void giveUpOffline(ScrollView& scrollView, double restingOffset);
    void close(ScrollView& scrollView, double restingOffset);

    PLVRefreshHeaderViewDelegate* m_delegate = nullptr;
    Label* m_firstTitleLabel;
    PLVRefreshAnimationView* m_refreshAnimationView;
    QRectF m_initFrame;
    RefreshHeaderState m_state = RefreshHeaderState::Normal;
    double m_triggerDistance = 60;
    double m_dragDistance = 0;
    bool m_finishedSinceTrigger = false;
};

} // namespace pelio
