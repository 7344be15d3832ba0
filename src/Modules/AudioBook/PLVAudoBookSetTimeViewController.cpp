/*
 * Lists the stopping times as a table in a slide panel and passes the listener's choice to the
 * delegate. configureDataModel stores the rows and the ticked value; if the view is not built yet,
 * initContentView draws what was stored. A tap on a row goes through select, which rebuilds the
 * rows to move the tick and then reports. The selection is the value of a PLVAudioBookTimeIndex,
 * not a position in the list.
 */
#include "Modules/AudioBook/PLVAudoBookSetTimeViewController.h"

#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/ScrollView.h"

namespace pelio {
namespace {

// Both maps need the same keys, since paint and reloadRows ask for a colour by name whatever the
// mode. At night the outer separator has the colour of the panel's ground, so the table's edges
// blend in; by day it matches the inner lines.
PLVBaseDisplayMode timeSelectDisplayMode() {
    PLVBaseDisplayMode mode;
    mode.displayDictionaryDay = {
        {"batchViewBackground", "#f9f9fb"},
        {"batchCellBackground", "#ffffff"},
        {"batchCellChapterCountText", "#333333"},
        {"batchCellSepratorLine", "#e2e2e2"},
        {"batchCellTopBottomSepratorLine", "#e2e2e2"},
    };
    mode.displayDictionaryNight = {
        {"batchViewBackground", "#2b2b2b"},
        {"batchCellBackground", "#333333"},
        {"batchCellChapterCountText", "#b2b2b2"},
        {"batchCellSepratorLine", "#444444"},
        {"batchCellTopBottomSepratorLine", "#2b2b2b"},
    };
    return mode;
}

QList<audioBookTimeSelectItem> allRows() {
    using Index = PLVAudioBookTimeIndex;
    const auto after = [](int minutes) { return localized("StringAudioBookTimeAfterMinutes").arg(minutes); };
    return {
        {localized("StringAudioBookTimeOff"), Index::Off},
        {after(10), Index::Min10},
        {after(20), Index::Min20},
        {after(30), Index::Min30},
        {after(60), Index::Min60},
        {after(90), Index::Min90},
        {localized("StringAudioBookTimeBookEnd"), Index::BookEnd},
    };
}

} // namespace

PLVAudoBookSetTimeViewController::PLVAudoBookSetTimeViewController(PLVAudoBookSetTimeViewControllerDelegate& delegate)
    : m_delegate(delegate), m_displayMode(timeSelectDisplayMode()) {}

// Starts from the tallest panel allowed; setTableContentHeight later replaces this with a height
// taken from the rows.
void PLVAudoBookSetTimeViewController::initBaseVars() {
    setContentHeight(screenHeight() - kLeastPageAbove);
    m_displayMode.mode = baseDisplayMode().mode;
}

void PLVAudoBookSetTimeViewController::initContentView() {
    PLVSlidePanelBaseViewController::initContentView();
    contentView()->setName("audiobook.timerPanel");
    backButton()->setName("audiobook.timer.back");
    configCurTitle(localized("StringAudioBookTimeSelectTitle"));

    m_tableView = contentView()->add<ScrollView>(QRectF(0, titleBarHeight(), screenWidth(), kTableHeight));
    m_tableView->setName("audiobook.timer.table");
    m_tableView->setContentInset({0, kTableInset, 0, kTableInset});
    QObject::connect(m_tableView, &ScrollView::scrolled, this,
                     [this] { updateContentScollShadow(m_tableView->contentOffset().y()); });
    reloadRows();
    setTableContentHeight();
    m_tableView->setContentOffset(m_tableView->minimumOffset());
    paint();
}

void PLVAudoBookSetTimeViewController::configureDataModel(qint64 selectedIndex) {
    m_dataArray = allRows();
    m_dataSelectedIndex = selectedIndex;
    if (!m_tableView)
        return;
    reloadRows();
    setTableContentHeight();
    m_tableView->setContentOffset(m_tableView->minimumOffset());
}

void PLVAudoBookSetTimeViewController::configDisplayMode(bool night) {
    // The base class has to switch first, because its mode is copied on the next line.
    PLVSlidePanelBaseViewController::configDisplayMode(night);
    m_displayMode.mode = baseDisplayMode().mode;
    if (!m_tableView)
        return;
    paint();
    // Rows take their colours when they are built, so a new mode needs new rows. The scroll
    // position is not reset here, unlike in configureDataModel.
    reloadRows();
}

void PLVAudoBookSetTimeViewController::timeSelectResult(PLVTimeSelectResult result) {
    m_delegate.timeSelectResult(result, m_dataSelectedIndex);
}

// Fits the table to its rows, within limits. Seven rows need 7 * 48 + 2 * 32 = 400. On a screen
// 480 high the whole panel may take 380, so the table gets 380 less the title bar and its rows
// scroll. With no rows, the 64 of insets are raised until table and title bar together make 336.
// The upper limit is tested first and wins on a very low screen.
void PLVAudoBookSetTimeViewController::setTableContentHeight() {
    const double rows = static_cast<double>(m_dataArray.size());
    double tableHeight = rows * kRowHeight + 2 * kTableInset;
    const double maximum = screenHeight() - kLeastPageAbove;
    if (maximum - titleBarHeight() < tableHeight)
        tableHeight = maximum - titleBarHeight();
    else if (tableHeight < kMinContentViewHeight - titleBarHeight())
        tableHeight = kMinContentViewHeight - titleBarHeight();
    m_tableView->setHeight(tableHeight);
    setContentHeight(tableHeight + titleBarHeight());
    contentView()->setHeight(contentHeight());
}

void PLVAudoBookSetTimeViewController::paint() {
    const QColor ground = m_displayMode.getColor("batchViewBackground", 1);
    contentView()->setBackgroundColor(ground);
    m_tableView->setBackgroundColor(ground);
}

// Builds the rows anew instead of updating them. m_rows must hold exactly the rows now in the
// table, or a later call would discard a row twice or leave one behind.
void PLVAudoBookSetTimeViewController::reloadRows() {
    const auto colour = [this](const QString& key) { return m_displayMode.getColor(key, 1); };
    for (View* row : m_rows)
        row->discard();
    m_rows.clear();

    const double width = screenWidth();
    const double line = screenScale() > 1 ? 0.5 : 1.0;
    for (int index = 0; index < m_dataArray.size(); ++index) {
        const audioBookTimeSelectItem& item = m_dataArray[index];
        auto* row = m_tableView->add<Button>(QRectF(0, index * kRowHeight, width, kRowHeight));
        row->setName(QString("audiobook.timer.%1").arg(item.type ? static_cast<qint64>(*item.type) : 0));
        row->setBackgroundColor(colour("batchCellBackground"));
        row->setDimsWhenHighlighted(false);
        row->onClick([this, index] { select(index); });

        auto* title = row->add<Label>(QRectF(15, 17, width - 30, 14));
        title->setFont(appFont(12));
        title->setTextColor(colour("batchCellChapterCountText"));
        title->setText(item.title.value_or(QString()));
        title->setHidden(!item.title);
        title->setUserInteractionEnabled(false);

        auto* tick = row->add<ImageView>(QRectF(width - 31, 16, 16, 16), picture("batch_selected"));
        tick->setName("audiobook.timer.tick");
        // A value that matches no row leaves every tick hidden.
        tick->setHidden(!item.type || static_cast<qint64>(*item.type) != m_dataSelectedIndex);
        tick->setUserInteractionEnabled(false);

        const bool isTop = index == 0;
        const bool isBottom = index == m_dataArray.size() - 1;
        if (isTop) {
            auto* top = row->add<View>(QRectF(0, 0, width, line));
            top->setBackgroundColor(colour("batchCellTopBottomSepratorLine"));
        }
        // Inner lines start 16 from the left, while the last row's line closes the table at full
        // width. Only the first row draws a line at its top, as the others have the bottom line of
        // the row above.
        auto* bottom = isBottom ? row->add<View>(QRectF(0, kRowHeight - line, width, line))
                                : row->add<View>(QRectF(16, kRowHeight - line, width - 16, line));
        bottom->setBackgroundColor(colour(isBottom ? "batchCellTopBottomSepratorLine" : "batchCellSepratorLine"));
        m_rows.append(row);
    }
    m_tableView->setContentSize({width, m_dataArray.size() * kRowHeight});
}

void PLVAudoBookSetTimeViewController::select(int row) {
    const audioBookTimeSelectItem& item = m_dataArray.at(row);
    if (!item.type)
        return;
    m_dataSelectedIndex = static_cast<qint64>(*item.type);
    reloadRows();
    // Reports last, once the tick has moved, because the delegate may respond by closing the
    // panel.
    timeSelectResult(PLVTimeSelectResult::Done);
}

} // namespace pelio
