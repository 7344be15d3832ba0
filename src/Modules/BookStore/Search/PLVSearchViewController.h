#pragma once

#include "Modules/BookStore/Search/PLVHistorySearchVC.h"
#include "Modules/BookStore/Search/PLVSearchSuggestViewController.h"
#include "Modules/BookStore/Search/PLVTopRecommendController.h"
#include "Modules/WebPage/PLVBookBaseWebViewController.h"

namespace pelio {

class PLVSearchBarView;

class PLVSearchViewControllerDelegate {
public:
    virtual ~PLVSearchViewControllerDelegate() = default;

    virtual void searchVCBeginSearch(const QString& keyword) = 0;
    // A search has been sent off, with its keyword as it went into the address.
    virtual void searchVCEndSearch(const QString& /*escapedKeyword*/) {}
    virtual void searchVCTouchSpace() = 0;
    virtual void updateSearchBarText(const QString& text, bool firstResponder) = 0;
};

// What lies over the store page during a search: recommended titles and the history before anything is typed,
// completions while typing, and the results page. The search bar is the store tab's.
class PLVSearchViewController : public PLVBookBaseWebViewController,
                                private PLVSearchTVCDelegate,
                                private SearchdidSelectingSugWordDelegate,
                                private PLVTopRecommendDelegate {
public:
    static constexpr Duration kSuggestionDelay = 400ms;
    static constexpr qsizetype kLongestSuggestedText = 30;

    PLVSearchViewController(const QRectF& viewFrame, PLVSearchViewControllerDelegate& delegate);

    // The bar whose keyboard goes when the lists are scrolled or a title is chosen.
    void setSearchBar(PLVSearchBarView* searchBar);

    bool isShowing();
    void showView(bool animated);
    void hideView(bool animated);
    void clearSearchView();

    // Asks for completions once the text has rested a moment.
    void refreshSearchSugWords(const QString& text);
    void searchVCSearch(const QString& keyword) override;

    void showReaderWithBookId(const QString& bookId, const QString& chapterId) override;
    void addAppBookMarkWithJsonDic(const QJsonObject& book, AddCompletion completion) override;

protected:
    void viewDidLoad() override;

private:
    void searchVCTouchSpace() override;
    void searchVCScrollWordList() override;
    void searchVCEditWord(const QString& word) override;
    void didSelectingSugWord(const QString& word) override;
    void didScrollSugWords() override;
    void clickRecommendItemForBook(const PLVTopRecommendItemEntity& item) override;
    void touchRecommendSpace() override;

    void sendSearchSuggestRequest(const QString& text);
    void showStartLayer();
    void dropKeyboard();

    QRectF m_viewFrame;
    PLVSearchViewControllerDelegate& m_delegate;
    QPointer<PLVSearchBarView> m_searchBar;
    PLVSearchTagContainerView* m_searchTagContainerView = nullptr;
    PLVTopRecommendController* m_tagViewController = nullptr;
    PLVHistorySearchVC* m_historySearchTVC = nullptr;
    PLVSearchSuggestViewController* m_searchSugVC = nullptr;
    Timer m_sugTimer;
    bool m_sugStatus = false;
    // The text of the latest completion request: an older reply must not replace its list.
    QString m_sugText;
};

} // namespace pelio
