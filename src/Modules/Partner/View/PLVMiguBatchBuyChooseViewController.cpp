#include "Modules/Partner/View/PLVMiguBatchBuyChooseViewController.h"

#include "Platform/System/Resources.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/TableViewCell.h"

namespace pelio {
namespace {

using namespace Qt::StringLiterals;

constexpr double kTitleHeight = 44;
constexpr double kShadowHeight = 10;
constexpr double kTableTop = 79;
constexpr double kTableHeight = 132;
constexpr double kRowInset = 15;

double lineWidth() {
    return screenScale() > 1.1 ? 0.5 : 1;
}

QString couponPrice(double price) {
    return QString::asprintf("%.2f", price) + localized("StringMiguPurchaseUnitBookBean");
}

// The screen outside the sheet: a touch that lands on it, and not on the sheet, asks to close.
class DimmedArea : public View {
public:
    DimmedArea(const QRectF& frame, std::function<void()> touched) : View(frame), m_touched(std::move(touched)) {}

protected:
    void touchBegan(const Touch& touch) override {
        if (touch.view == this && m_touched)
            m_touched();
        View::touchBegan(touch);
    }

private:
    std::function<void()> m_touched;
};

} // namespace

PLVMiguBatchBuyChooseViewController::PLVMiguBatchBuyChooseViewController() {
    updateStyleWithNightMode(false);
}

PLVMiguBatchBuyChooseViewController::~PLVMiguBatchBuyChooseViewController() {
    if (m_tableView)
        m_tableView->setSource(nullptr);
}

void PLVMiguBatchBuyChooseViewController::loadView() {
    const QRectF screen = screenBounds();
    auto* area = new DimmedArea(screen, [this] {
        if (auto* listener = delegate.get())
            listener->hideMiguBatchChooseView();
    });
    area->setBackgroundColor(Qt::transparent);
    area->setName("partner.batch.outside");
    setView(area);

    m_baseView = area->add<View>(QRectF(0, screen.height(), screen.width(), kViewHeight));
    m_baseView->setBackgroundColor(colorWithHex(0xf9f9fb));
    m_baseView->setClipsToBounds(false);
    m_baseView->setName("partner.batch.sheet");

    m_titleLabel =
        m_baseView->add<Label>(QRectF(0, 0, screen.width(), kTitleHeight), localized("StringMiguBatchChooseTitle"),
                               appFont(16), colorWithHex(0x323232), Qt::AlignCenter);
    auto* shadow = m_baseView->add<ImageView>(QRectF(0, -kShadowHeight, screen.width(), kShadowHeight),
                                              picture("bookshelf_tabbar_shadow"));
    shadow->setContentMode(ContentMode::ScaleToFill);
    m_sepLine1Label = m_baseView->add<View>(QRectF(0, kTitleHeight, screen.width(), lineWidth()));
    m_sepLine1Label->setBackgroundColor(colorWithHex(0xe2e2e2));

    m_tableView = m_baseView->add<TableView>(QRectF(0, kTableTop, screen.width(), kTableHeight));
    m_tableView->setSeparatorColor(Qt::transparent);
    m_tableView->setName("partner.batch.list");
    m_tableView->setSource(this);
    QObject::connect(m_tableView, &ListView::didSelect, this, [this](IndexPath path) {
        m_tableView->deselect(path);
        didSelectRow(path.row);
    });
    applyColors();
}

void PLVMiguBatchBuyChooseViewController::viewWillAppear(bool animated) {
    PLVUIViewController::viewWillAppear(animated);
    if (m_tableView)
        m_tableView->reloadData();
    applyColors();
}

void PLVMiguBatchBuyChooseViewController::updateStyleWithNightMode(bool night) {
    isNight = night;
    m_backgroundColor = colorWithHex(night ? 0x2b2b2b : 0xf9f9f9);
    m_cellBackgroundColor = colorWithHex(night ? 0x333333 : 0xffffff);
    m_cellTextColor = colorWithHex(night ? 0xb2b2b2 : 0x333333);
    m_detailTextColor = colorWithHex(night ? 0x666666 : 0xb2b2b2);
    if (!m_tableView)
        return;
    applyColors();
    m_tableView->reloadData();
}

void PLVMiguBatchBuyChooseViewController::applyColors() {
    if (!m_tableView)
        return;
    m_tableView->setBackgroundColor(m_backgroundColor);
    m_baseView->setBackgroundColor(m_backgroundColor);
    m_titleLabel->setBackgroundColor(m_cellBackgroundColor);
    m_titleLabel->setTextColor(m_cellTextColor);
    m_sepLine1Label->setHidden(isNight);
}

QList<int> PLVMiguBatchBuyChooseViewController::options() const {
    QList<int> shown{kChapter};
    if (hasTen())
        shown.append(kTen);
    if (hasTwenty())
        shown.append(kTwenty);
    return shown;
}

int PLVMiguBatchBuyChooseViewController::rowCount(TableView&, int) {
    m_rowCount = static_cast<int>(options().size());
    return m_rowCount;
}

std::optional<double> PLVMiguBatchBuyChooseViewController::rowHeight(TableView&, IndexPath) {
    return kRowHeight;
}

// With the twenty but not the ten, the twenty take the second row: a row is never left without its offer.
TableViewCell* PLVMiguBatchBuyChooseViewController::cellForRow(TableView& table, IndexPath path) {
    auto* cell = table.dequeueAs<TableViewCell>("miguBatchChoose");
    cell->setSelectionColor(Qt::transparent);
    cell->setBackgroundColor(m_cellBackgroundColor);
    cell->contentView()->setBackgroundColor(m_cellBackgroundColor);
    cell->setName(QString("partner.batch.row%1").arg(path.row));
    const int option = options().value(path.row, kChapter);
    const auto [title, price] = option == kTen ? std::pair(buyTenMsg, buyTenPrice)
                                : option == kTwenty
                                    ? std::pair(buyTwentyMsg, buyTwentyPrice)
                                    : std::pair(localized("StringPurchaseBuyCurrentChapter"), currentPrice);
    cell->textLabel()->setText(title);
    cell->textLabel()->setFont(appFont(14));
    cell->textLabel()->setTextColor(m_cellTextColor);
    cell->textLabel()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    cell->detailTextLabel()->setText(couponPrice(price));
    cell->detailTextLabel()->setFont(appFont(12));
    cell->detailTextLabel()->setTextColor(m_detailTextColor);
    // A line under every row but the last.
    cell->setSeparatorHidden(true);
    const QString lineName = u"partner.batch.line"_s;
    View* line = nullptr;
    for (View* child : cell->contentView()->subviews())
        line = child->objectName() == lineName ? child : line;
    if (!line) {
        line =
            cell->contentView()->add<View>(QRectF(kRowInset, kRowHeight - 1, screenWidth() - kRowInset, lineWidth()));
        line->setName(lineName);
    }
    line->setBackgroundColor(colorWithHex(isNight ? 0x444444 : 0xe2e2e2));
    line->setHidden(path.row + 1 == m_rowCount);
    return cell;
}

void PLVMiguBatchBuyChooseViewController::didSelectRow(int row) {
    if (auto* listener = delegate.get())
        listener->chooseBatchBuyResult(options().value(row, kChapter));
}

} // namespace pelio
