#pragma once

#include "CommonLibs/Network/PLVNetworkConfig.h"
#include "CommonLibs/Network/RequestTypes.h"

namespace pelio {

// The parameters that go with every request and page, and the addresses of the store's pages. Main thread only.
// A page whose host is not known has an empty address.
class PLVUrlManager : public PLVUrlFilter {
public:
    static PLVUrlManager& sharedInstance();

    // User, device, versions, channel and screen, as they are now.
    RequestParams staticParams() const;
    // "pelio_disable=0", followed by the partner's parameters while its books are enabled.
    QString bookStoreSwitchParams() const;

    // Adds the common parameters in front of any fragment. Parameters that the address has already stay as they are.
    QString appendingStaticParamsWithOriginUrl(const QString& url) const;
    // For the maker's account and feedback pages, which take the same set.
    QString appendingStaticParamsForAccountPagesWithOriginUrl(const QString& url) const;

    QString bookStoreIndexURL() const;
    // These end in "#!/bid/" and "#!/keyword/"; the caller appends the rest.
    QString bookStoreCoverURL() const;
    QString bookStoreCommentListURL() const;
    // Ends in "#!/mid/": a comment's thread. The reader's own comments take no fragment.
    QString bookStoreCommentDetailURL() const;
    QString commentOfMineURL() const;
    QString bookStoreSearchURL() const;
    // The records of what the user has bought: the books, a book's chapters, and every recharge and purchase. They hold
    // the partner's access token, so keep them out of logs.
    QString purchaseBooksURL() const;
    QString purchaseChaptersURL(const QString& bookId) const;
    QString billingRecordsURL() const;
    // The reader's coupons; empty when the app information names no such page.
    QString couponInfoURL() const;

    QString filterUrl(const QString& url) const override { return appendingStaticParamsWithOriginUrl(url); }

private:
    PLVUrlManager() = default;

    QString storePageUrl(const QString& host, const QString& fragment) const;
};

} // namespace pelio
