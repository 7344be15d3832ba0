#pragma once

#include "Modules/AudioBook/AudioBookTypes.h"
#include "Platform/Ui/View.h"

#include <QList>

#include <optional>

namespace pelio {

class Button;
class ImageView;
class Label;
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
// choices with the current one ticked and reports every outcome. Closing it is the host's work.
class PLVAudoBookSetTimeViewController : public View {
public:
    static constexpr double kTitleBarHeight = 44;
    static constexpr double kRowHeight = 48;
    static constexpr double kMinContentViewHeight = 336;
    static constexpr double kMaxContentViewHeight = 392;

    PLVAudoBookSetTimeViewController(double width, PLVAudoBookSetTimeViewControllerDelegate& delegate);

    // The seven rows, with the host's current value ticked.
    void configureDataModel(qint64 selectedIndex);
    void configDisplayMode(bool night);

    double contentHeight() const { return m_contentHeight; }
    qint64 dataSelectedIndex() const { return m_dataSelectedIndex; }
    // A tap beside the panel's content.
    void spaceSingleTouchAction();

private:
    void reloadRows();
    void setTableContentHeight();
    void paint();
    void select(int row);
    void updateTitleShadow();

    PLVAudoBookSetTimeViewControllerDelegate& m_delegate;
    QList<audioBookTimeSelectItem> m_dataArray;
    qint64 m_dataSelectedIndex = -1;
    bool m_night = false;
    bool m_contentAtTop = false;
    double m_contentHeight = kMaxContentViewHeight;

    View* m_titleBar;
    Label* m_titleLabel;
    Button* m_backButton;
    ImageView* m_titleShadow;
    ScrollView* m_tableView;
    QList<View*> m_rows;
};

} // namespace pelio
