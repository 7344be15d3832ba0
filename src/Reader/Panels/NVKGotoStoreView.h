#pragma once

#include "Platform/Ui/View.h"

namespace pelio {

class EKOButton;
class EKOLabel;
class EKOThemeManager;
class ImageView;

enum class GotoStoreChoice { BookStore = 0, BookShelf = 1, Cancel = 2 };

// Shows the book that is being read, lying open, and the ways on from it. It is as wide as the screen.
class NVKGotoStoreView : public View {
public:
    static constexpr double kHeight = 221;

    NVKGotoStoreView(const EKOThemeManager& theme, std::function<void(GotoStoreChoice)> chosen);

    ImageView* bookCover() const { return m_bookCover; }
    // A local book has no page in the store, so it gets no arrow.
    void updateBookName(const QString& name, const QString& author, bool isLocal);

private:
    // Gives the book's right edge.
    double addOpenBook();
    void addBookInfo(double left);
    void addTextButtons();
    EKOButton* addButton(const QRectF& frame, const QString& name, GotoStoreChoice choice);
    void updateCoverAlpha();

    const EKOThemeManager& m_theme;
    std::function<void(GotoStoreChoice)> m_chosen;
    ImageView* m_bookCover = nullptr;
    EKOLabel* m_bookNameLabel = nullptr;
    EKOLabel* m_authorLabel = nullptr;
    EKOButton* m_goStoreButton = nullptr;
};

} // namespace pelio
