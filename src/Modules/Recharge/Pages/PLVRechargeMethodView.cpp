/*
 * Draws the recharge channels as a table, with an optional partner section and the small print as
 * the table's footer. sectionCount() fetches the channels from the delegate into
 * m_rechargeMethods, and the callbacks for rows and the tap handling work from that copy.
 * isMiguSection() tells the two kinds of section apart for rows, headers, footers and taps alike,
 * so a change to the order of sections has to be made there and in sectionCount() together. The
 * delegate is a plain pointer, used only while the owner object is alive.
 */
#include "Modules/Recharge/Pages/PLVRechargeMethodView.h"

#include "Modules/Recharge/PLVRechargeNoticeView.h"
#include "Platform/System/Device.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"

namespace pelio {
namespace {

constexpr double kTitleSize = 16;
constexpr double kSmallSize = 12;
constexpr double kDiscountLeft = 100;
// Room for the arrow on the right of the gift text; a tablet's row keeps 30 more.
constexpr double kDiscountRightInset = 35;
constexpr double kTabletDiscountRightInset = kDiscountRightInset + 30;

bool isTabletOfSystemNine() {
    const DeviceProfile& device = Device::profile();
    return device.model.contains(QLatin1String("iPad")) && device.systemVersion.toDouble() >= 9;
}
constexpr double kNoticeLineSpacing = 4;

} // namespace

// --- The row ---

PLVRechargeMethodCell::PLVRechargeMethodCell() {
    const double width = screenWidth();
    setFrame(0, 0, width, kCellHeight);
    setShouldPop(true);
    setAccessoryView(new ImageView(picture("more_cell_arrow")));
    setSelectionColor(Qt::transparent);
    bgView()->setFrame(0, 0, width, kCellHeight);
    // Index 0 puts the background view, which carries both labels, beneath whatever else the
    // content view holds.
    contentView()->insertSubview(bgView(), 0);

    m_titleLabel =
        bgView()->add<Label>(QRectF(15, 0, width - 30, kCellHeight), QString(), appFont(kTitleSize), Qt::black);
    m_titleLabel->setName("recharge.method.title");
    // The label runs from 100 to the right inset: on a width of 320 it is 320 - 100 - 35 = 185
    // wide, and with the tablet's inset of 65 a width of 768 leaves 603.
    m_discountLabel = bgView()->add<Label>(
        QRectF(kDiscountLeft, 0,
               width - kDiscountLeft - (isTabletOfSystemNine() ? kTabletDiscountRightInset : kDiscountRightInset),
               kCellHeight),
        QString(), appFont(kSmallSize), Qt::black, Qt::AlignRight);
    m_discountLabel->setName("recharge.method.gift");
}

void PLVRechargeMethodCell::setModel(const std::optional<PLVRechargeMethodItemModel>& model) {
    m_model = model;
    if (!model)
        return;
    m_titleLabel->setText(model->name.value_or(QString()));
    const PLVRechargeMethodItemModel::Discount gift = model->discountInfo();
    // A missing gift and a gift of zero both clear the label, which a reused cell needs to lose
    // its former text. A gift of 50 without a unit reads as the prefix, 50 and the default unit.
    if (gift.number && *gift.number != 0)
        m_discountLabel->setText(localized("StringRechargeGiftPrefix") + QString::number(*gift.number) +
                                 gift.unit.value_or(localized("StringRechargePageShudou")));
    else
        m_discountLabel->setText(QString());
}

void PLVRechargeMethodCell::adjustDisplayMode(const PLVBaseDisplayMode& mode) {
    const QColor background = mode.getColor("cellBackgroundColor", 1);
    bgView()->setBackgroundColor(background);
    setBackgroundColor(background);
    m_titleLabel->setTextColor(mode.getColor("cellLabelTextColor", 1));
    m_discountLabel->setTextColor(mode.getColor("cellDetailLabelTextColor", 1));
}

// --- The list ---

PLVRechargeMethodView::PLVRechargeMethodView(const QRectF& frame, const PLVRechargeMethodDisplayMode& mode,
                                             bool showMigu, bool showRechargeNotice, QObject* owner,
                                             PLVRechargeMethodViewDelegate* delegate)
    : TableView(frame, TableStyle::Grouped), m_displayMode(mode), m_showMigu(showMigu),
      m_showRechargeNotice(showRechargeNotice), m_viewWidth(screenWidth()), m_owner(owner), m_delegate(delegate) {
    setName("recharge.methods");
    setRowHeight(PLVRechargeMethodCell::kCellHeight);
    setSectionFooterHeight(0);
    setSectionHeaderHeight(0);
    setShowsScrollIndicator(false);
    if (m_showRechargeNotice) {
        auto* notice = new PLVRechargeNoticeView(QRectF(0, 0, m_viewWidth, 100), m_displayMode);
        notice->setName("recharge.methods.notice");
        setTableFooterView(notice);
    }
    applyColors();
    // The list is its own data source, so the members that the callbacks read must be set before
    // this.
    setSource(this);
    connect(this, &TableView::didSelect, this, [this](IndexPath path) { didSelectRow(path); });
}

PLVRechargeMethodView::~PLVRechargeMethodView() {
    // The TableSource base is destroyed before the TableView base, so the table must let go of its
    // source while both still exist.
    setSource(nullptr);
}

PLVRechargeNoticeView* PLVRechargeMethodView::noticeView() const {
    // Null when the table has no footer or one of another type. The footer is the only place where
    // the notice is kept.
    return dynamic_cast<PLVRechargeNoticeView*>(tableFooterView());
}

void PLVRechargeMethodView::setDisplayMode(const PLVRechargeMethodDisplayMode& mode) {
    m_displayMode = mode;
    applyColors();
    if (PLVRechargeNoticeView* notice = noticeView()) {
        notice->configDisplayMode(mode);
        setTableFooterView(notice);
    }
    // Rows and section headers take their colours when they are made, so they change only with a
    // reload. The reload also asks the delegate for the channels again.
    reloadData();
}

void PLVRechargeMethodView::applyColors() {
    setBackgroundColor(m_displayMode.getColor("backgroundColor", 1));
    setSeparatorColor(m_displayMode.getColor("seperatorLineColor", 1));
}

// With channels the first section lists them and the partner section follows; without, only the partner section can
// be there.
int PLVRechargeMethodView::sectionCount(TableView&) {
    // A dead owner yields an empty list. Row counts and cells use this copy, so they agree with
    // each other even if the owner changes its model before the next reload.
    m_rechargeMethods = delegate() ? delegate()->rechargeMethods() : QList<PLVRechargeMethodItemModel>();
    if (!m_rechargeMethods.isEmpty())
        return m_showMigu ? 2 : 1;
    return m_showMigu ? 1 : 0;
}

bool PLVRechargeMethodView::isMiguSection(int section) const {
    // Three channels and the partner give sections 0 and 1, of which 1 is the partner's. With no
    // channels the partner's section moves up to 0, hence the test for an empty list. The answer
    // means something only for sections that sectionCount() has announced.
    return m_rechargeMethods.isEmpty() || section == 1;
}

int PLVRechargeMethodView::rowCount(TableView&, int section) {
    return isMiguSection(section) ? 1 : numberOfRechargeMethod();
}

TableViewCell* PLVRechargeMethodView::cellForRow(TableView& table, IndexPath path) {
    // The cell may have served another row, so its model, name and colours are all set afresh
    // below.
    auto* cell = table.dequeue<PLVRechargeMethodCell>();
    if (isMiguSection(path.section)) {
        // The partner's entry borrows the channel row: a model with nothing but a name is enough
        // to fill it.
        PLVRechargeMethodItemModel partner;
        partner.name = localized("StringMiguRechargeTitle");
        cell->setModel(partner);
        cell->setName("recharge.method.migu");
    } else {
        // value() returns an empty model for a row outside the list, where an index operator would
        // not be allowed.
        cell->setModel(m_rechargeMethods.value(path.row));
        cell->setName(QStringLiteral("recharge.method.%1").arg(path.row));
    }
    cell->adjustDisplayMode(m_displayMode);
    // Has to come after setModel(), which writes the gift text that this clears.
    if (!m_showRechargeNotice)
        cell->discountLabel()->setText(QString());
    return cell;
}

std::optional<double> PLVRechargeMethodView::headerHeight(TableView&, int section) {
    // The partner's header has a text in either case and needs the full 55. A channel section
    // without the small print has no header view and keeps only a gap of 35.
    if (isMiguSection(section) || m_showRechargeNotice)
        return kHeaderViewHeight;
    return kHeaderWithoutNoticeHeight;
}

View* PLVRechargeMethodView::headerView(TableView&, int section) {
    if (isMiguSection(section))
        return makeHeader("StringRechargeShuquanText");
    return m_showRechargeNotice ? makeHeader("StringRechargeShudouText") : nullptr;
}

View* PLVRechargeMethodView::makeHeader(const QString& key) const {
    auto* header = new View(QRectF(0, 0, m_viewWidth, kHeaderViewHeight));
    // The text starts at 35 and is 12 high, so it ends at 47 and leaves 8 free above the first
    // row.
    header->add<Label>(QRectF(kMarginLeft, kTopHintMarginTop, m_viewWidth, kTopHintHeight), localized(key),
                       appFont(kSmallSize), m_displayMode.getColor("titleTextColor", 1));
    return header;
}

std::optional<double> PLVRechargeMethodView::footerHeight(TableView&, int section) {
    return isMiguSection(section) ? kMiguFooterHeight : 0;
}

View* PLVRechargeMethodView::footerView(TableView&, int section) {
    if (!isMiguSection(section))
        return nullptr;
    auto* footer = new View(QRectF(0, 0, m_viewWidth, kMiguFooterHeight));
    auto* notice = footer->add<Label>(QRectF(kMarginLeft, 8, m_viewWidth - 2 * kMarginLeft, 28),
                                      localized("StringRechargePageShuquanNoticTextNew"), appFont(kSmallSize),
                                      m_displayMode.getColor("miguNoticeLabelTextColor", 1));
    notice->setNumberOfLines(0);
    notice->setLineSpacing(kNoticeLineSpacing);
    notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Fits the height to the wrapped text, so the line limit and the spacing must be set before it
    // and the height read after it.
    notice->sizeToFit();
    // The text begins 8 below the top, so this ends the footer exactly at the text's lower edge: a
    // text of 28 gives 36.
    footer->setHeight(notice->height() + 8);
    return footer;
}

void PLVRechargeMethodView::didSelectRow(IndexPath path) {
    // The owner may close the screen that holds the list in answer.
    const QPointer<PLVRechargeMethodView> self(this);
    // Once the owner is gone the tap is reported to nobody, and the row is merely deselected.
    if (PLVRechargeMethodViewDelegate* target = delegate()) {
        if (isMiguSection(path.section))
            target->didSelectMiguRecharge();
        else
            target->didSelectRechargeMethodAtRow(path.row);
    }
    if (self)
        deselect(path, true);
}

} // namespace pelio
