#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace pelio {

enum class PLVDiscountType { Percent = 0, Number = 1 };

// One amount of beans on sale for a price in yuan. Made only from a product record; a text field set to a null
// string is absent.
class PelioPayProductModel {
public:
    QString rechargeCount;
    // For WeChat Pay and Tolvex also the item id by which the server knows the product.
    QString price;
    QString productId;
    QString rechargeDisCount;
    QString extraPriceMessage;
    std::optional<PLVDiscountType> discountType;
    int discountNumber = 0;
    int discountPercent = 0;
    std::optional<QString> discountUnit;

    // A price given as a number keeps its fraction ("19.9"); a whole one is written without ("6"). A text that the
    // record lacks, or gives as something else, is empty rather than absent.
    static PelioPayProductModel initWithDict(const QVariantMap& record);

private:
    PelioPayProductModel() = default;
};

// The kinds of product list, with their keys in the products file and the reply.
enum class PLVRechargeProductType { IAP = 0, Tolvex = 1, WechatPay = 2, Monthly = 3 };

// The process-wide product lists: the shipped file "newProducts", overlaid kind by kind by the last accepted reply of
// the server, which is kept in a cache file. Main thread only.
class PLVRechargeItemManager {
public:
    using ProductLists = QMap<PLVRechargeProductType, QList<PelioPayProductModel>>;

    static PLVRechargeItemManager& sharedInstance();

    // Absent until a load found a list; callers load first.
    const std::optional<ProductLists>& allProducts() const { return m_allProducts; }
    void loadPruducts();
    // Refreshes the lists from the server, in the background.
    void requestProductInfos();
    // Code 200 with a reply holding a usable list replaces the lists and the cache.
    void handleProductListReply(int code, const QJsonObject& reply);

    // The store product id, or the price text, of the first monthly product at that price.
    std::optional<QString> getMonthlyProductId(float price);
    std::optional<QString> getMonthlyThirdPartyItemId(float price);

    // One product per record, in their order.
    static QList<PelioPayProductModel> configProductArray(const QVariantList& records);

    // Where the last accepted reply is kept, taken when the manager is made, and the shipped file in the app's
    // language.
    const QString& filePath() const { return m_filePath; }
    static QString cachePath();
    static QString resourceFile();
    static QString listKey(PLVRechargeProductType type);

private:
    PLVRechargeItemManager();

    static bool parseProductLists(const QVariantMap& products, ProductLists& lists);
    const PelioPayProductModel* monthlyProduct(float price);

    const QString m_filePath;
    std::optional<ProductLists> m_allProducts;
};

} // namespace pelio
