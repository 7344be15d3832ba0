#pragma once

#include "Modules/Payment/PLVRechargeMethodModel.h"
#include "Modules/Recharge/PLVRechargeDisplayMode.h"
#include "Platform/Ui/TableView.h"
#include "Shared/Cells/PLVTableViewCommonCell.h"

#include <QPointer>

namespace pelio {

class PLVRechargeNoticeView;

// Where the channel list gets its channels and where it reports taps.
class PLVRechargeMethodViewDelegate {
public:
    virtual ~PLVRechargeMethodViewDelegate() = default;

    virtual QList<PLVRechargeMethodItemModel> rechargeMethods() = 0;
    virtual void didSelectRechargeMethodAtRow(int row) = 0;
    virtual void didSelectMiguRecharge() {}
};

// One channel: its name and, on the right, the gift of its last product that carries one.
class PLVRechargeMethodCell : public PLVTableViewCommonCell {
public:
    static constexpr double kCellHeight = 48;

    PLVRechargeMethodCell();

    const std::optional<PLVRechargeMethodItemModel>& model() const { return m_model; }
    void setModel(const std::optional<PLVRechargeMethodItemModel>& model);
    void adjustDisplayMode(const PLVBaseDisplayMode& mode);

    Label* titleLabel() const { return m_titleLabel; }
    Label* discountLabel() const { return m_discountLabel; }

private:
    std::optional<PLVRechargeMethodItemModel> m_model;
    Label* m_titleLabel;
    Label* m_discountLabel;
};

// The table in which the reader picks how to top up: a row for each channel that the server offers, optionally a
// section that leads to the partner platform, and the small print at the end. The channels are asked of the delegate
// at every reload, so the owner changes the list by changing its own model and reloading.
//
//     m_list = view()->add<PLVRechargeMethodView>(frame, m_displayMode, false, true, this, this);
class PLVRechargeMethodView : public TableView, private TableSource {
public:
    static constexpr double kMarginLeft = 15;
    static constexpr double kHeaderViewHeight = 55;
    static constexpr double kHeaderWithoutNoticeHeight = 35;
    static constexpr double kTopHintMarginTop = 35;
    static constexpr double kTopHintHeight = 12;
    static constexpr double kMiguFooterHeight = 40;

    PLVRechargeMethodView(const QRectF& frame, const PLVRechargeMethodDisplayMode& mode, bool showMigu,
                          bool showRechargeNotice, QObject* owner, PLVRechargeMethodViewDelegate* delegate);
    ~PLVRechargeMethodView() override;

    // Recolours the list, its rows and the small print.
    void setDisplayMode(const PLVRechargeMethodDisplayMode& mode);
    const PLVRechargeMethodDisplayMode& displayMode() const { return m_displayMode; }

    // The screen's width when the list was made.
    double viewWidth() const { return m_viewWidth; }
    bool showMigu() const { return m_showMigu; }
    void setShowMigu(bool show) { m_showMigu = show; }
    // The small print counts only when the list is made; the header and the gifts follow the next reload.
    bool showRechargeNotice() const { return m_showRechargeNotice; }
    void setShowRechargeNotice(bool show) { m_showRechargeNotice = show; }

    const QList<PLVRechargeMethodItemModel>& rechargeMethods() const { return m_rechargeMethods; }
    int numberOfRechargeMethod() const { return static_cast<int>(m_rechargeMethods.size()); }
    PLVRechargeNoticeView* noticeView() const;

    // Where the owner placed the list; kept for the owner, the list never reads it.
    double viewStartY() const { return m_viewStartY; }
    void setViewStartY(double y) { m_viewStartY = y; }

private:
    int sectionCount(TableView&) override;
    int rowCount(TableView&, int section) override;
    TableViewCell* cellForRow(TableView& table, IndexPath path) override;
    std::optional<double> rowHeight(TableView&, IndexPath) override { return PLVRechargeMethodCell::kCellHeight; }
    std::optional<double> headerHeight(TableView&, int section) override;
    View* headerView(TableView&, int section) override;
    std::optional<double> footerHeight(TableView&, int section) override;
    View* footerView(TableView&, int section) override;
    bool isMiguSection(int section) const;
    View* makeHeader(const QString& key) const;
    void didSelectRow(IndexPath path);
    void applyColors();
    PLVRechargeMethodViewDelegate* delegate() const { return m_owner ? m_delegate : nullptr; }

    PLVRechargeMethodDisplayMode m_displayMode;
    bool m_showMigu = true;
    bool m_showRechargeNotice = true;
    QList<PLVRechargeMethodItemModel> m_rechargeMethods;
    double m_viewWidth;
    double m_viewStartY = 0;
    QPointer<QObject> m_owner;
    PLVRechargeMethodViewDelegate* m_delegate = nullptr;
};

} // namespace pelio
