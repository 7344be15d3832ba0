#pragma once

#include "Modules/Payment/PLVRechargeItemManager.h"
#include "Modules/Payment/PLVRechargeMethodModel.h"
#include "Modules/Recharge/PLVRechargeDisplayMode.h"
#include "Platform/Ui/CollectionView.h"

#include <QPointer>

namespace pelio {

class Label;
class PLVRechargeNoticeView;
class View;

// What the owner of a recharge grid answers. The grid itself asks only for the last three.
class PLVRechargeViewDelegate {
public:
    virtual ~PLVRechargeViewDelegate() = default;

    virtual void rechargeSuccess() {}
    virtual void rechargeFailure() {}
    virtual void recharge(const PelioPayProductModel& product) = 0;
    virtual void miguRecharge() {}
    virtual void rechargeRule() {}
};

// The scrolling body of every recharge screen: a line of text, the products of one channel two by two in a grid with
// hairline gaps, the rule line or an explanation under it, the partner platform's entry when asked for, and the
// small print. A tap on a product records it and asks the owner to recharge; the grid never pays by itself.
//
//     m_grid = view()->add<PLVRechargeView>(frame, m_displayMode, false, true);
//     m_grid->setRechargeViewDelegate(this);
//     m_grid->setDataForRechargeItems(products, PLVRechargeChannel::WechatPay);
class PLVRechargeView : public ScrollView, private CollectionSource {
public:
    static constexpr double kChooseRechargeItemLabelY = 35;
    static constexpr double kLeftMargin = 15;

    PLVRechargeView(const QRectF& frame, const PLVRechargeDisplayMode& mode, bool isShowMiguRechargeView,
                    bool isShowRechargeNotice);
    ~PLVRechargeView() override;

    void setDataForRechargeItems(const QList<PelioPayProductModel>& items, PLVRechargeChannel channel);
    const QList<PelioPayProductModel>& rechargeItems() const { return m_rechargeItems; }
    PLVRechargeChannel rechargeChannel() const { return m_rechargeChannel; }
    int totalRows() const { return m_totalRows; }

    void setDisplayMode(const PLVRechargeDisplayMode& mode);
    const PLVRechargeDisplayMode& displayMode() const { return m_displayMode; }

    // Takes effect at the next product list.
    bool showChooseRechargeItemLabel() const { return m_showChooseRechargeItemLabel; }
    void setShowChooseRechargeItemLabel(bool show) { m_showChooseRechargeItemLabel = show; }
    bool showRechargeNotice() const { return m_showRechargeNotice; }

    void setRechargeViewDelegate(QObject* owner, PLVRechargeViewDelegate* delegate);

    void miguRechargeAction();
    void rechargeRuleAction();

    CollectionView* collectionView() const { return m_collectionView; }
    Label* chooseRechargeItemLabel() const { return m_chooseRechargeItemLabel; }
    Label* noticeTextView() const { return m_noticeTextView; }
    Label* ruleLabel() const { return m_ruleLabel; }
    View* miguRechargeView() const { return m_miguRechargeView; }
    PLVRechargeNoticeView* noticeView() const { return m_noticeView; }

    // The tile size and the gap for a screen width: tiles fill the width minus the margins, two to a row.
    struct Geometry {
        double tileWidth;
        double tileHeight;
        double spacing;
        double gridWidth;
        double gridHeight(int rows) const;
    };
    static Geometry geometry(double screenWidth);

private:
    int itemCount(CollectionView& collection, int section) override;
    Cell* cellForItem(CollectionView& collection, IndexPath path) override;
    void didSelect(IndexPath path);
    void writeStatisticWithItem(const PelioPayProductModel& item, IndexPath path) const;
    void layoutContent();
    void recolor();
    PLVRechargeViewDelegate* delegate() const { return m_owner ? m_delegate : nullptr; }

    QList<PelioPayProductModel> m_rechargeItems;
    bool m_showChooseRechargeItemLabel = false;
    bool m_showRechargeNotice = true;
    bool m_showMiguRechargeView = false;
    PLVRechargeChannel m_rechargeChannel = PLVRechargeChannel::Other;
    PLVRechargeDisplayMode m_displayMode;
    int m_totalRows = 0;
    QPointer<QObject> m_owner;
    PLVRechargeViewDelegate* m_delegate = nullptr;

    Label* m_chooseRechargeItemLabel = nullptr;
    CollectionView* m_collectionView = nullptr;
    Label* m_noticeTextView = nullptr;
    Label* m_ruleLabel = nullptr;
    View* m_miguRechargeView = nullptr;
    PLVRechargeNoticeView* m_noticeView = nullptr;
};

} // namespace pelio
