#include "Modules/AudioBook/PLVAudoBookSetTimeViewController.h"

#include "Platform/System/Resources.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/ScrollView.h"

#include <map>

namespace pelio {
namespace {

constexpr double kTableInset = 32;
constexpr double kScrolledShadow = 8;

struct Colours {
    const char* day;
    const char* night;
};

const std::map<QString, Colours>& displayColours() {
    static const std::map<QString, Colours> colours = {
        {"batchViewBackground", {"#f9f9fb", "#2b2b2b"}},
        {"batchCellBackground", {"#ffffff", "#333333"}},
        {"batchCellChapterCountText", {"#333333", "#b2b2b2"}},
        {"batchCellSepratorLine", {"#e2e2e2", "#444444"}},
        {"batchCellTopBottomSepratorLine", {"#e2e2e2", "#2b2b2b"}},
        {"batchTitleText", {"#333333", "#b2b2b2"}},
    };
    return colours;
}

// Named in the language of the moment, so built at each showing.
QList<audioBookTimeSelectItem> allRows() {
    using Index = PLVAudioBookTimeIndex;
    const auto minutes = [](int count) { return localized("StringAudioBookTimerMinutes").arg(count); };
    return {
        {localized("StringAudioBookTimerOff"), Index::Off},
        {minutes(10), Index::Min10},
        {minutes(20), Index::Min20},
        {minutes(30), Index::Min30},
        {minutes(60), Index::Min60},
        {minutes(90), Index::Min90},
        {localized("StringAudioBookTimerBookEnd"), Index::BookEnd},
    };
}

} // namespace

PLVAudoBookSetTimeViewController::PLVAudoBookSetTimeViewController(double width,
                                                                   PLVAudoBookSetTimeViewControllerDelegate& delegate)
    : View(QRectF(0, 0, width, kMaxContentViewHeight)), m_delegate(delegate) {
    setName("audiobook.timerPanel");
    setClipsToBounds(true);

    m_titleBar = add<View>(QRectF(0, 0, width, kTitleBarHeight));
    m_backButton = m_titleBar->add<Button>(QRectF(0, 0, 60, kTitleBarHeight));
    m_backButton->setName("audiobook.timer.back");
    m_backButton->onClick([this] { m_delegate.timeSelectResult(PLVTimeSelectResult::Done, m_dataSelectedIndex); });
    m_titleLabel = m_titleBar->add<Label>(QRectF(60, 0, width - 120, kTitleBarHeight));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setFont(appFont(16));
    m_titleLabel->setText(localized("StringAudioBookTimeSelectTitle"));

    m_tableView = add<ScrollView>(QRectF(0, kTitleBarHeight, width, 310));
    m_tableView->setName("audiobook.timer.table");
    m_tableView->setContentInset({0, kTableInset, 0, kTableInset});
    connect(m_tableView, &ScrollView::scrolled, this, [this] { updateTitleShadow(); });
    m_titleShadow = add<ImageView>(QRectF(0, kTitleBarHeight, width, 6), picture("common/rd_tabbar_shadow"));
    m_titleShadow->setScale(1, -1);
    m_titleShadow->setHidden(true);
    setTableContentHeight();
    paint();
}

void PLVAudoBookSetTimeViewController::configureDataModel(qint64 selectedIndex) {
    m_dataArray = allRows();
    m_dataSelectedIndex = selectedIndex;
    reloadRows();
    setTableContentHeight();
    m_tableView->setContentOffset(m_tableView->minimumOffset());
}

void PLVAudoBookSetTimeViewController::configDisplayMode(bool night) {
    m_night = night;
    paint();
    reloadRows();
}

void PLVAudoBookSetTimeViewController::spaceSingleTouchAction() {
    m_delegate.timeSelectResult(PLVTimeSelectResult::Cancel, m_dataSelectedIndex);
}

void PLVAudoBookSetTimeViewController::setTableContentHeight() {
    const double rows = static_cast<double>(m_dataArray.size());
    double tableHeight = rows * kRowHeight + 2 * kTableInset;
    if (kMaxContentViewHeight - kTitleBarHeight < tableHeight)
        tableHeight = kMaxContentViewHeight - kTitleBarHeight;
    else if (tableHeight < kMinContentViewHeight - kTitleBarHeight)
        tableHeight = kMinContentViewHeight - kTitleBarHeight;
    m_tableView->setHeight(tableHeight);
    m_contentHeight = tableHeight + kTitleBarHeight;
    setHeight(m_contentHeight);
}

void PLVAudoBookSetTimeViewController::paint() {
    const auto colour = [this](const QString& key) {
        const Colours& colours = displayColours().at(key);
        return colorWithHexString(QString::fromLatin1(m_night ? colours.night : colours.day));
    };
    setBackgroundColor(colour("batchViewBackground"));
    m_titleBar->setBackgroundColor(colour("batchCellBackground"));
    m_titleLabel->setTextColor(colour("batchTitleText"));
    m_backButton->setImage(picture(m_night ? "night/night_rd_top_back_normal" : "day/day_rd_top_back_normal"));
    m_tableView->setBackgroundColor(colour("batchViewBackground"));
}

void PLVAudoBookSetTimeViewController::reloadRows() {
    const auto colour = [this](const QString& key) {
        const Colours& colours = displayColours().at(key);
        return colorWithHexString(QString::fromLatin1(m_night ? colours.night : colours.day));
    };
    for (View* row : m_rows)
        row->discard();
    m_rows.clear();

    const double width = this->width();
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
        tick->setHidden(!item.type || static_cast<qint64>(*item.type) != m_dataSelectedIndex);
        tick->setUserInteractionEnabled(false);

        const bool isTop = index == 0;
        const bool isBottom = index == m_dataArray.size() - 1;
        if (isTop) {
            auto* top = row->add<View>(QRectF(0, 0, width, line));
            top->setBackgroundColor(colour("batchCellTopBottomSepratorLine"));
        }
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
    m_delegate.timeSelectResult(PLVTimeSelectResult::Done, m_dataSelectedIndex);
}

// The shadow under the title shows only while rows have slid under it.
void PLVAudoBookSetTimeViewController::updateTitleShadow() {
    const bool scrolled = m_tableView->contentOffset().y() + kTableInset > kScrolledShadow;
    if (scrolled == m_contentAtTop) {
        m_contentAtTop = !scrolled;
        m_titleShadow->setHidden(!scrolled);
    }
}

} // namespace pelio
