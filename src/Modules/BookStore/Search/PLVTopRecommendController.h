#pragma once

#include "CommonLibs/Network/PLVCustomRequest.h"
#include "Modules/BookStore/Search/SearchLayers.h"
#include "Shared/Base/PLVUIViewController.h"

namespace pelio {

class Button;

// One recommended title. Only `title` and `bookid` are used; the rest ride along.
struct PLVTopRecommendItemEntity {
    QString author;
    QString title;
    QString bookid;
    QString tags;
    QString category;

    static PLVTopRecommendItemEntity fromJson(const QJsonObject& object);
};

// The titles that the search screen offers before anything is typed, for the current reader.
class PLVTopRecommendRequst : public PLVCustomRequest {
public:
    static constexpr int kTitleCount = 35;

    PLVTopRecommendRequst();

    QString requestUrl() const override;
    // Nothing at all, not even the marks of an unscrambled request.
    std::optional<RequestParams> requestArgumentForEncrypt() const override { return RequestParams(); }
    // The reply's "data", when it is a list.
    std::optional<QList<PLVTopRecommendItemEntity>> items() const;
};

// A title placed in a row: its place in the reply and the width it needs.
struct PLVTopRecmItemEx {
    int index = 0;
    int measureWidth = 0;
};

struct PLVTopRecmOrderLine {
    QList<PLVTopRecmItemEx> itemArray;
    int curSpace = 0;
    int minIndex = 10000;
};

constexpr int kTopRecommendMaximumLines = 3;

// Packs titles into rows of `rowWidth` by best fit, widest first, and keeps the fullest three rows, each in reply
// order. A title wider than a row is left out.
QList<PLVTopRecmOrderLine> orderTopRecommendLines(const QList<PLVTopRecmItemEx>& items, int rowWidth);

class PLVTopRecommendDelegate {
public:
    virtual ~PLVTopRecommendDelegate() = default;

    virtual void clickRecommendItemForBook(const PLVTopRecommendItemEntity& /*item*/) {}
    virtual void touchRecommendSpace() {}
};

// The block of recommended titles at the top of the search screen: up to three rows of coloured buttons, each row
// filled edge to edge, and a button that fetches a new set.
class PLVTopRecommendController : public PLVUIViewController {
public:
    static constexpr double kHeight = 184;

    explicit PLVTopRecommendController(PLVTopRecommendDelegate& delegate);

    enum class ReloadStyle { Swap = 0, CrossFade = 2 };
    // Fetches a new set. On success the titles change and the completion gets true; otherwise what shows stays.
    void reloadWordsWithAnimation(ReloadStyle style, std::function<void(bool)> complete = {});

    const QList<PLVTopRecommendItemEntity>& datas() const { return m_datas; }
    const QList<PLVTopRecmOrderLine>& lines() const { return m_lines; }

protected:
    void viewDidLoad() override;

private:
    static int measureTitleWidth(const QString& title);
    void featchNewDataWithResult(std::function<void(std::optional<QList<PLVTopRecommendItemEntity>>)> result);
    QList<PLVTopRecmOrderLine> orderLines(const QList<PLVTopRecommendItemEntity>& datas) const;
    View* createNewNodes();
    void pressItem(int index);
    void pressChangeButton();

    PLVTopRecommendDelegate& m_delegate;
    QList<PLVTopRecommendItemEntity> m_datas;
    QList<PLVTopRecmOrderLine> m_lines;
    View* m_root = nullptr;
    QPointer<View> m_allItemNode;
    Button* m_changeBtn = nullptr;
    QString m_previousColor;
    QStringList m_palette;
};

} // namespace pelio
