/*
 * Builds a scroll view whose grid, captions, partner entry and small print are stacked by hand.
 * The constructor creates the parts that its flags ask for around a grid of no height; each
 * product list then runs layoutContent(), which sizes the grid and moves what lies below it. This
 * view is also the grid's source, so the grid's cells come from the stored list and row count. A
 * tap goes from didSelect() through the statistics to the delegate, which is reached only while
 * its owner lives.
 */
#include "Modules/Recharge/PLVRechargeView.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "Modules/Recharge/PLVRechargeCell.h"
#include "Modules/Recharge/PLVRechargeNoticeView.h"
#include "Platform/Services/Analytics.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Screen.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "Shared/Theme/PLVAppThemeManager.h"

#include <cmath>

namespace pelio {

namespace {

constexpr double kFontSize = 12;
constexpr double kGridTop = 15;
constexpr double kGridCornerRadius = 6;
// geometry() halves the width with a literal 2, so a change here has to be made there as well.
constexpr int kColumns = 2;
// Only the first six places have events of their own.
constexpr int kCountedPlaces = 6;

// Whole points, halves away from zero.
double rounded(double value) {
    return std::round(value);
}

// Tiles by row and column: every row holds two, an odd last one leaves a blank place.
class RechargeGridLayout : public CollectionLayout {
public:
    explicit RechargeGridLayout(const PLVRechargeView::Geometry& geometry) : m_geometry(geometry) {}

    // An empty counts list reads as 0 items and gives a grid of no height. The division rounds up,
    // so 5 items would take (5 + 1) / 2 = 3 rows.
    QSizeF prepareLayout(const QList<int>& counts) override {
        m_count = counts.value(0);
        const int rows = (m_count + kColumns - 1) / kColumns;
        return {m_geometry.gridWidth, std::max(0.0, m_geometry.gridHeight(rows))};
    }
    QList<CellPlacement> placementsIn(const QRectF& rect) const override {
        QList<CellPlacement> placements;
        // Tests the frame of every place against the rectangle, which costs time in proportion to
        // the product count.
        for (int i = 0; i < m_count; ++i) {
            const QRectF frame = frameOf({0, i});
            if (frame.intersects(rect))
                placements.append({{0, i}, frame});
        }
        return placements;
    }
    // Places run left to right, then down: place 3 has column 3 % 2 = 1 and row 3 / 2 = 1, the
    // right tile of the second row.
    QRectF frameOf(IndexPath path) const override {
        const int column = path.row % kColumns;
        const int row = path.row / kColumns;
        return {column * (m_geometry.tileWidth + m_geometry.spacing),
                row * (m_geometry.tileHeight + m_geometry.spacing), m_geometry.tileWidth, m_geometry.tileHeight};
    }

private:
    PLVRechargeView::Geometry m_geometry;
    int m_count = 0;
};

// The statistics of one channel's places: a click name for each place, and the event number of the
// first, from which the others count up by one.
struct PlaceEvents {
    QLatin1StringView clicks[kCountedPlaces];
    int firstEvent;
};

// Any channel that is neither the store nor WeChat gets the Tolvex table, so callers must sort out
// Other beforehand. The tables are static, which keeps the returned reference valid.
const PlaceEvents& placeEvents(PLVRechargeChannel channel) {
    static const PlaceEvents store{{Stat::Click_Recharge_IAPPay_SelectIndex1, Stat::Click_Recharge_IAPPay_SelectIndex2,
                                    Stat::Click_Recharge_IAPPay_SelectIndex3, Stat::Click_Recharge_IAPPay_SelectIndex4,
                                    Stat::Click_Recharge_IAPPay_SelectIndex5, Stat::Click_Recharge_IAPPay_SelectIndex6},
                                   70020};
    static const PlaceEvents weChat{
        {Stat::Click_Recharge_WechatPay_SelectIndex1, Stat::Click_Recharge_WechatPay_SelectIndex2,
         Stat::Click_Recharge_WechatPay_SelectIndex3, Stat::Click_Recharge_WechatPay_SelectIndex4,
         Stat::Click_Recharge_WechatPay_SelectIndex5, Stat::Click_Recharge_WechatPay_SelectIndex6},
        70031};
    static const PlaceEvents tolvex{{Stat::Click_Recharge_Tolvex_SelectIndex1, Stat::Click_Recharge_Tolvex_SelectIndex2,
                                     Stat::Click_Recharge_Tolvex_SelectIndex3, Stat::Click_Recharge_Tolvex_SelectIndex4,
                                     Stat::Click_Recharge_Tolvex_SelectIndex5,
                                     Stat::Click_Recharge_Tolvex_SelectIndex6},
                                    70050};
    switch (channel) {
    case PLVRechargeChannel::AppStore:
        return store;
    case PLVRechargeChannel::WechatPay:
        return weChat;
    default:
        return tolvex;
    }
}

// The grid's theme colours are opaque, whatever the table says of their alpha.
QColor theme(const QString& name) {
    return themeColor(name, 1);
}

Label* smallLabel(View* parent, const QRectF& frame, const QString& text, const QColor& color) {
    auto* label = parent->add<Label>(frame, text, appFont(kFontSize), color);
    label->setNumberOfLines(0);
    return label;
}

} // namespace

// Three rows have three tile heights and two gaps. Zero rows need their own case, since the
// formula would give minus one gap.
double PLVRechargeView::Geometry::gridHeight(int rows) const {
    return rows == 0 ? 0 : (rows - 1) * spacing + tileHeight * rows;
}

// For a screen 375 wide, width is 345, a tile is 172.5 wide and 172.5 * 16 / 29 = 95.17 rounds to
// 95 high. The gap is added on top of the two tiles, so the grid is one hairline wider than 345.
PLVRechargeView::Geometry PLVRechargeView::geometry(double screenWidth) {
    const double width = rounded(screenWidth - 2 * kLeftMargin);
    const double tile = width / 2;
    // Tiles are 29 wide to 16 high.
    const double height = rounded(static_cast<double>(static_cast<float>(tile) * (16.0F / 29.0F)));
    const double spacing = hairline();
    return {tile, height, spacing, width + spacing};
}

PLVRechargeView::PLVRechargeView(const QRectF& frame, const PLVRechargeDisplayMode& mode, bool isShowMiguRechargeView,
                                 bool isShowRechargeNotice)
    : ScrollView(frame), m_showRechargeNotice(isShowRechargeNotice), m_showMiguRechargeView(isShowMiguRechargeView),
      m_displayMode(mode) {
    setName("recharge.grid.scroll");
    const double width = screenWidth() - 2 * kLeftMargin;
    const Geometry grid = geometry(screenWidth());

    // The Shudou text has one place per variant: this line when the small print is shown,
    // otherwise the tappable line under the grid. The line here stays hidden after layout unless
    // setShowChooseRechargeItemLabel(true) was called.
    m_chooseRechargeItemLabel = smallLabel(
        this, QRectF(kLeftMargin, kChooseRechargeItemLabelY, width, kFontSize),
        localized(m_showRechargeNotice ? "StringRechargeShudouText" : "StringRechargePagechooseRechargeItem"),
        theme("CommonTitleTextColor1"));
    m_chooseRechargeItemLabel->setNumberOfLines(1);

    m_collectionView = add<CollectionView>(QRectF(kLeftMargin, kGridTop, grid.gridWidth, 0),
                                           std::make_unique<RechargeGridLayout>(grid));
    m_collectionView->setName("recharge.grid");
    // The grid is made as tall as all its rows, so the surrounding scroll view does the scrolling.
    m_collectionView->setScrollEnabled(false);
    m_collectionView->setCornerRadius(kGridCornerRadius);
    // Clipping keeps the square tiles from covering the rounded corners.
    m_collectionView->setClipsToBounds(true);
    m_collectionView->setSource(this);
    QObject::connect(m_collectionView, &ListView::didSelect, this, [this](IndexPath path) { didSelect(path); });
    double bottom = m_collectionView->bottom();

    // At most one text follows the grid: the explanation with both small print and partner entry,
    // the rule line without small print, and none with small print alone. Later code therefore
    // checks both pointers for null.
    if (m_showRechargeNotice && isShowMiguRechargeView) {
        m_noticeTextView = smallLabel(this, QRectF(kLeftMargin, bottom + 7, width, 20),
                                      localized("StringRechargePageShudouNoticText"), {});
        m_noticeTextView->setHeight(m_noticeTextView->sizeThatFits({width, kUnbounded}).height());
        bottom = m_noticeTextView->bottom();
    } else if (!m_showRechargeNotice) {
        m_ruleLabel = smallLabel(this, QRectF(kLeftMargin, bottom + 15, width, kFontSize),
                                 localized("StringRechargeShudouText"), {});
        m_ruleLabel->setName("recharge.rule");
        m_ruleLabel->setHeight(m_ruleLabel->sizeThatFits({width, kUnbounded}).height());
        // The rule line leads to the rules page.
        m_ruleLabel->onTap([this] { rechargeRuleAction(); });
        bottom = m_ruleLabel->bottom();
    }

    // The entry needs the app's setting as well as the caller's flag. Its parts are placed
    // relative to its own top, so layoutContent() can move it as one block.
    if (PLVAppInfoManager::sharedInstance().enableMiguBook() && isShowMiguRechargeView) {
        m_miguRechargeView = add<View>(QRectF(kLeftMargin, bottom + 35, width, 0));
        m_miguRechargeView->setName("recharge.partner");
        m_miguRechargeView->add<View>(QRectF(0, 0, width, 0.5))
            ->setBackgroundColor(theme("UserSecurityCodeButtonColor"));
        auto* title = smallLabel(m_miguRechargeView, QRectF(0, 35.5, width, kFontSize),
                                 localized("StringRechargeShuquanText"), theme("CommonTitleTextColor1"));
        auto* button = m_miguRechargeView->add<PLVPopSpringButton>(QRectF(0, title->bottom() + 15, width, 48));
        button->setName("recharge.partner.button");
        button->setTitle(localized("StringMiguRechargeTitle"));
        button->setBackgroundColor(Qt::white);
        button->setFont(appFont(18));
        button->setTitleColor(theme("AppCommonThemeColor"));
        button->setBorder(grid.spacing, theme("UserInputViewBorderColor"));
        button->setCornerRadius(kGridCornerRadius);
        button->onClick([this] { miguRechargeAction(); });
        auto* hint = smallLabel(m_miguRechargeView, QRectF(0, button->bottom() + 15, width, kFontSize),
                                localized("StringRechargePageShuquanNoticText"), theme("WifiViewTitleColor"));
        // The block starts with no height and takes it from its last part; everything placed below
        // relies on this.
        m_miguRechargeView->setHeight(hint->bottom());
        bottom = m_miguRechargeView->bottom();
    }
    setContentSize({this->width(), bottom});

    if (m_showRechargeNotice) {
        PLVRechargeMethodDisplayMode notice;
        notice.mode = m_displayMode.mode;
        // The height of 100 is provisional: the notice view sets its real height while it is
        // constructed, so bottom() is right on the next line.
        m_noticeView = add<PLVRechargeNoticeView>(QRectF(0, bottom, this->width(), 100), notice);
        setContentSize({this->width(), m_noticeView->bottom()});
    }
    // The texts under the grid were created without a colour and get it here, so this must come
    // after all the views exist.
    recolor();
}

PLVRechargeView::~PLVRechargeView() {
    // The grid is still alive here, while the list and row count it reads through this source are
    // about to be destroyed. Detaching keeps it from calling back into them.
    m_collectionView->setSource(nullptr);
}

// The delegate is a plain pointer and can't notice its own end. The owner is tracked instead, and
// once it is destroyed delegate() returns null; pass an owner that doesn't outlive the delegate.
void PLVRechargeView::setRechargeViewDelegate(QObject* owner, PLVRechargeViewDelegate* delegate) {
    m_owner = owner;
    m_delegate = delegate;
}

// List and channel are set together because a tap is counted under the stored channel. An empty
// list is valid and folds the grid to no height.
void PLVRechargeView::setDataForRechargeItems(const QList<PelioPayProductModel>& items, PLVRechargeChannel channel) {
    m_rechargeItems = items;
    m_rechargeChannel = channel;
    layoutContent();
}

// Works downwards, since each position depends on the bottom of the part above. The row count must
// be set before the grid reloads, as itemCount() answers from it.
void PLVRechargeView::layoutContent() {
    m_totalRows = static_cast<int>((m_rechargeItems.size() + kColumns - 1) / kColumns);
    const Geometry grid = geometry(screenWidth());
    m_collectionView->setHeight(grid.gridHeight(m_totalRows));
    // Without its line the grid moves up over the place where the line would be.
    m_chooseRechargeItemLabel->setHidden(!m_showChooseRechargeItemLabel);
    m_collectionView->setY(m_showChooseRechargeItemLabel
                               ? m_chooseRechargeItemLabel->height() + kChooseRechargeItemLabelY + kGridTop
                               : kGridTop);

    View* last = m_collectionView;
    // These two can share one position because the constructor never creates both. The gap set
    // here replaces the one used at construction.
    for (Label* below : {m_noticeTextView, m_ruleLabel}) {
        if (below) {
            below->setY(m_collectionView->bottom() + kGridTop);
            last = below;
        }
    }
    m_collectionView->reloadData();

    View* anchor = last;
    if (PLVAppInfoManager::sharedInstance().enableMiguBook() && m_showMiguRechargeView && m_miguRechargeView) {
        m_miguRechargeView->setY(last->bottom() + 35);
        // The 35 below the entry remains only without small print; otherwise the content height is
        // set again further down.
        setContentSize({width(), m_miguRechargeView->bottom() + 35});
        anchor = m_miguRechargeView;
    } else {
        setContentSize({width(), last->bottom()});
    }
    if (m_noticeView) {
        // No gap is added here, because the small print begins with an outer gap of its own.
        m_noticeView->setY(anchor->bottom());
        setContentSize({width(), m_noticeView->bottom()});
    }
}

// Tiles and blank places take their colours when they are fetched, so the new mode has to be
// stored before the reload.
void PLVRechargeView::setDisplayMode(const PLVRechargeDisplayMode& mode) {
    m_displayMode = mode;
    recolor();
    m_collectionView->reloadData();
}

void PLVRechargeView::recolor() {
    const QColor border = m_displayMode.getColor("collectionViewBorderColor", 1);
    // The gaps between the tiles let this background through, and that is what draws the separator
    // lines.
    m_collectionView->setBackgroundColor(border);
    m_collectionView->setBorder(hairline(), border);
    for (Label* text : {m_noticeTextView, m_ruleLabel}) {
        if (text) {
            text->setBackgroundColor(m_displayMode.getColor("contentViewBackgroundColor", 1));
            text->setTextColor(m_displayMode.getColor("noticViewTextColor", 1));
        }
    }
    if (m_noticeView) {
        PLVRechargeMethodDisplayMode notice;
        // The small print has its own display mode type; only the mode value is carried over, and
        // the notice view then rebuilds its content.
        notice.mode = m_displayMode.mode;
        m_noticeView->configDisplayMode(notice);
    }
}

// Counts places rather than products: 5 products fill 3 rows and give 6 places, the last of them
// blank.
int PLVRechargeView::itemCount(CollectionView&, int) {
    return m_totalRows * kColumns;
}

Cell* PLVRechargeView::cellForItem(CollectionView& collection, IndexPath path) {
    // Places past the end of the list get a blank cell. Name, mode and data are set on each fetch,
    // since a dequeued cell may have shown another product.
    if (path.row < m_rechargeItems.size()) {
        auto* tile = collection.dequeueAs<PLVRechargeCell>(QStringLiteral("rechargeCell"));
        tile->setName(QStringLiteral("recharge.tile.%1").arg(path.row));
        tile->setDisplayMode(m_displayMode);
        tile->setDataForCell(m_rechargeItems[path.row]);
        return tile;
    }
    auto* blank = collection.dequeueAs<Cell>(QStringLiteral("blankCell"));
    blank->setName(QStringLiteral("recharge.tile.blank"));
    // Without a background of its own the blank place would show the grid's line colour.
    blank->setBackgroundColor(m_displayMode.getColor("cellBackgroundColor", 1));
    return blank;
}

void PLVRechargeView::didSelect(IndexPath path) {
    m_collectionView->deselect(path);
    // A blank place can be tapped too; it has no product, so the tap ends here.
    if (path.row >= m_rechargeItems.size())
        return;
    // A copy, because the owner may set a new product list while it handles the call, which would
    // leave a reference dangling. The tap is counted first, so it is recorded even when no owner
    // is left.
    const PelioPayProductModel product = m_rechargeItems[path.row];
    writeStatisticWithItem(product, path);
    if (PLVRechargeViewDelegate* owner = delegate())
        owner->recharge(product);
}

void PLVRechargeView::writeStatisticWithItem(const PelioPayProductModel& item, IndexPath path) const {
    reportClick(Stat::Click_Recharge_Product, Stat::PageView_Recharge, {{"productId", item.productId}});
    Analytics::event(QStringLiteral("70001"), item.productId);
    // Every product tap is counted above; the events by place need more. The row check keeps the
    // index within the six table entries, and the channel check keeps Other from being counted as
    // Tolvex.
    if (path.row >= kCountedPlaces || m_rechargeChannel == PLVRechargeChannel::Other)
        return;
    const PlaceEvents& events = placeEvents(m_rechargeChannel);
    reportClick(events.clicks[path.row], Stat::PageView_Recharge);
    // The third tile under WeChat has row 2 and reports 70031 + 2 = 70033.
    reportEvent(events.firstEvent + path.row);
}

// The click is counted whether or not an owner is there to act on it. An owner that doesn't
// override miguRecharge() gets the empty default.
void PLVRechargeView::miguRechargeAction() {
    reportClick(Stat::Click_Recharge_MiguRecharge, Stat::PageView_Recharge);
    if (PLVRechargeViewDelegate* owner = delegate())
        owner->miguRecharge();
}

void PLVRechargeView::rechargeRuleAction() {
    if (PLVRechargeViewDelegate* owner = delegate())
        owner->rechargeRule();
}

} // namespace pelio
