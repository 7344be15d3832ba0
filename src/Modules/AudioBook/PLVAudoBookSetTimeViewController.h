#pragma once

#include "Modules/AudioBook/AudioBookTypes.h"
#include "Shared/Base/PLVSlidePanelBaseViewController.h"

#include <QList>

#include <optional>

namespace pelio {

class ScrollView;

class PLVAudoBookSetTimeViewControllerDelegate {
public:
    virtual ~PLVAudoBookSetTimeViewControllerDelegate() = default;
    // The value is the ticked choice in minutes (PLVAudioBookTimeIndex).
    virtual void timeSelectResult(PLVTimeSelectResult result, qint64 value) = 0;
};

struct audioBookTimeSelectItem {
    std::optional<QString> title;
    std::optional<PLVAudioBookTimeIndex> type;
};

// The panel on which the listener chooses when reading aloud stops. It keeps no timer of its own: it shows the seven
// choices with the current one ticked and reports every outcome: a row or the back button is Done with the ticked
// value, a tap beside the panel (or Escape) is Cancel. Closing it is the host's work.
class PLVAudoBookSetTimeViewController : public PLVSlidePanelBaseViewController {
public:
    static constexpr double kRowHeight = 48;
    static constexpr double kMinContentViewHeight = 336;
    // The panel grows until every row shows, as long as this much of the page stays above it.
    static constexpr double kLeastPageAbove = 100;
    static constexpr double kTableHeight = 310;
    static constexpr double kTableInset = 32;

    explicit PLVAudoBookSetTimeViewController(PLVAudoBookSetTimeViewControllerDelegate& delegate);

    // The seven rows, with the host's current value ticked. Before the view is loaded it only stores them.
    void configureDataModel(qint64 selectedIndex);
    void configDisplayMode(bool night) override;

    qint64 dataSelectedIndex() const { return m_dataSelectedIndex; }
    ScrollView* tableView() const { return m_tableView; }
    void timeSelectResult(PLVTimeSelectResult result);

protected:
    void initBaseVars() override;
    void initContentView() override;
    void backButtonClickAction() override { timeSelectResult(PLVTimeSelectResult::Done); }
    void spaceSingleTouchAction() override { timeSelectResult(PLVTimeSelectResult::Cancel); }

private:
    void reloadRows();
    void setTableContentHeight();
    void paint();
    void select(int row);

    PLVAudoBookSetTimeViewControllerDelegate& m_delegate;
    QList<audioBookTimeSelectItem> m_dataArray;
    qint64 m_dataSelectedIndex = -1;
    PLVBaseDisplayMode m_displayMode;
    ScrollView* m_tableView = nullptr;
    QList<View*> m_rows;
};

} // namespace pelio
