#pragma once

#include "Modules/BookShelfClasses/ShelfState.h"
#include "Platform/System/Clock.h"
#include "Shared/Refresh/PLVRefreshHeaderView.h"

namespace pelio {

class ShelfView;
struct ShelfUpdate;

// Keeps the shelf current against the servers: the pull, the refresh at start-up, and the reports of every bookmark
// synchronisation, which it tells the user of in the title.
class ShelfRefresher : public QObject, private PLVRefreshHeaderViewDelegate {
    Q_OBJECT

public:
    ShelfRefresher(ShelfState& state, ShelfView& view, QObject* parent);

    // Synchronises the bookmarks, and then looks for new chapters.
    void refreshBooks();

signals:
    void shelfMayHaveChanged();

private:
    void followGrid();
    void followSynchronisation();
    void checkForNewChapters();
    void checkPartnerBooks();
    void synchronisationDidEnd(bool succeeded);
    void showUpdate(const ShelfUpdate& update);
    void restoreTitleAfter(Duration delay);

    void refreshHeaderDidTriggerRefresh(PLVRefreshHeaderView& header) override;
    bool refreshHeaderDataSourceIsLoading(PLVRefreshHeaderView&) override { return m_isRefreshing; }
    bool refreshHeaderDataSourceIsReachable(PLVRefreshHeaderView&) override;

    ShelfState& m_state;
    ShelfView& m_view;
    Timer m_titleReturn;
    bool m_isRefreshing = false;
    bool m_isAutoRefreshing = false;
};

} // namespace pelio
