#pragma once

#include "Modules/WebPage/Books/PurchasePorts.h"

#include <QPointer>

namespace pelio {

class PLVBookBaseWebViewController;

// Buying a whole book from its cover page, which owns this: leads through the panels and brings the shelf up to date.
class CoverPurchase : public QObject {
    Q_OBJECT

public:
    explicit CoverPurchase(PLVBookBaseWebViewController& page);

    void buy(const QString& bookId, double price, const QString& coverUrl);

signals:
    void bought();
    void turnedOutFree(); // the book is not for sale, or the membership covers it
    void wantsAutomaticDownload();
    void userMayHaveChanged();
    void addedToShelf();

private:
    void showPanels(const QString& bookId, double price, const QString& coverUrl);
    void buyChaptersWithResult(PLVBuyResult result, const QString& bookId);
    void rechargeResult(PLVRechargeResult result);
    void autoPurchaseResult(PLVBuyResult result);
    // What a purchase does however it was started. False for a result that is none of those.
    bool settle(PLVBuyResult result, const QString& bookId);
    void doWifiAutoDownload(const QString& bookId);
    void postPurchase(const QString& bookId, PLVBuyResult result);

    PLVBookBaseWebViewController& m_page;
    BookPurchasePanels* m_panels = nullptr;
};

} // namespace pelio
