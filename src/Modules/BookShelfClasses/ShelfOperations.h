#pragma once

#include "Handlers/OperationManager/PLVGiftView.h"
#include "Handlers/OperationManager/PLVNoticeView.h"
#include "Modules/BookShelfClasses/ShelfState.h"
#include "Platform/System/Clock.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace pelio {

class ShelfView;

// What the server's operations put on the shelf: the notice bar under the strip (or on top of the empty shelf), the
// banner rows and the gift badge. It shows what the last launch kept at once, takes over a moment after each update
// what changed, hides them in edit mode, and then starts the pop-up chain.
class ShelfOperations : public QObject {
public:
    static constexpr Duration kTakeOverDelay = 2s;

    ShelfOperations(const ShelfState& state, ShelfView& view, QObject* parent);

    // The display state has changed: the bar goes where the shelf now wants it.
    void addNoticeView();
    // Sets the text of both bars running again; each bar starts its own when it is made.
    void startNormalNoticeAnim();

    PLVNoticeView* normalNoticeView() const { return m_normalNoticeView; }
    PLVGiftView* giftView() const { return m_giftView; }

private:
    void responseOperationSuccess();
    void takeOverOperations();
    void takePositions();
    void loadNormalNoticeView();
    PLVNoticeView* makeNoticeView(const QRectF& frame, const PLVNoticeModel& notice);
    void closeNoticeView();
    void addSpaceForNoticeView();
    void removeSpaceForNoticeView();
    void editModeChanged(bool isEditing);
    void placeGift();

    const ShelfState& m_state;
    ShelfView& m_view;
    std::optional<PLVNoticeModel> m_normalNotice;
    std::optional<PLVBannerModel> m_topBanner;
    std::optional<PLVBannerModel> m_bottomBanner;
    QPointer<PLVNoticeView> m_normalNoticeView;
    QPointer<PLVNoticeView> m_normalNoticeViewForEmptyShelf;
    QPointer<PLVGiftView> m_giftView;
    bool m_hasNormalNoticeRemoved = false;
    Timer m_takeOver;
};

} // namespace pelio
