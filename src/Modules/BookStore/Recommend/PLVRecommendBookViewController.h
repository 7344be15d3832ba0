#pragma once

#include "Modules/BookStore/Recommend/PLVRecommendBookModel.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/CollectionView.h"
#include "Shared/Base/PLVUIViewController.h"
#include "Shared/OpenBook/PLVOpenBookAnimationView.h"

namespace pelio {

class Button;
class ImageView;
class Label;
class PLVRecommendCollectionViewCell;
class PLVRecommendFlyingBook;

// The reader's recommended books as a carousel of cards over a blurred picture of the shelf. Each card offers a
// taste of the book and a place on the shelf; a tap on its cover opens the book's page in the store.
class PLVRecommendBookViewController : public PLVUIViewController, private CollectionSource {
public:
    static constexpr double kItemWidth = 252;
    static constexpr Duration kCountDuration = 400ms;
    // The space between cards: so far apart that only the middle card is in sight, as while the cards grow out of the
    // shelf and shrink back into it; and so close that its neighbours overlap its edges and peek in at the sides.
    static constexpr double kSpreadSpacing = 1000;
    static constexpr double kCardSpacing = -13.8;

    explicit PLVRecommendBookViewController(const QImage& backgroundImage);

    // Where the placeholder's cover lies on the screen, so that the cards grow out of it.
    void setInitialFrame(const QRectF& frame) { m_initialFrame = frame; }
    // The placeholder's cover, which swells from its place and fades while the cards come.
    void setInitialImage(const QImage& image) { m_initialImage = image; }

    const QList<RecommendBookPtr>& recommendBooks() const { return m_recommendBooks; }
    RecommendBookPtr currentBook() const { return m_currentBook; }
    double cardSpacing() const;
    // The count that the read label is heading for, and the text after it.
    static std::pair<quint64, QString> readCountTarget(const QString& readNumber);

protected:
    void viewDidLoad() override;
    bool prefersStatusBarHidden() const override { return true; }
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    int itemCount(CollectionView& collection, int section) override;
    Cell* cellForItem(CollectionView& collection, IndexPath path) override;

    void zoomIntoEntry(bool intoEntry);
    void setCardSpacing(double spacing, bool animated);
    void configTitleLabel();
    void configCloseButton();
    void setCurrentBook(const RecommendBookPtr& book);
    void updateReadNumber(const QString& readNumber);
    void carouselCameToRest();
    void close();
    void readBook(PLVRecommendCollectionViewCell& cell, const RecommendBookPtr& book);
    void bookOpeningReached(PLVOpenBookAnimationView::Stage stage);
    void addBookToShelf(PLVRecommendCollectionViewCell& cell, const RecommendBookPtr& book);
    void gotoBookCover(const RecommendBookPtr& book);
    void flyToShelf(PLVRecommendCollectionViewCell& cell, const RecommendBookPtr& book);
    void startAddAnimation(PLVRecommendFlyingBook* book);
    void cleanAnimationLayers();

    QImage m_backgroundImage;
    QRectF m_initialFrame;
    QImage m_initialImage;
    QList<RecommendBookPtr> m_recommendBooks;
    RecommendBookPtr m_currentBook;
    ImageView* m_background = nullptr;
    CollectionView* m_carousel = nullptr;
    Label* m_readNumber = nullptr;
    Label* m_pushDate = nullptr;
    Button* m_closeBtn = nullptr;
    ValueAnimator m_counter;
    ValueAnimator m_spacingChange;
    ValueAnimator m_bookTurn;
    QList<QPointer<View>> m_animationLayers; // of the add-to-shelf animation, taken away when it has played
    double m_shownCount = 0;
    bool m_hasZoomedIn = false;
};

} // namespace pelio
