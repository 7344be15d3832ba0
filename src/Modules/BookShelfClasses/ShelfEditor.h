#pragma once

#include "Modules/BookShelfClasses/ShelfState.h"
#include "Platform/System/Clock.h"

#include <QObject>
#include <QPointer>

namespace pelio {

class ActionSheet;
class PLVBookItemView;
class ShelfView;

// The shelf's edit mode: choosing books and deleting them. The choice lives on the books themselves, so it survives
// whatever reorders the shelf meanwhile.
class ShelfEditor : public QObject {
public:
    ShelfEditor(ShelfState& state, ShelfView& view, QObject* parent);

    // After a long press: enters edit mode with this book chosen.
    void enterEditModeChoosing(const BookPtr& book);
    void exitEditMode(); // does nothing outside it
    void toggle(PLVBookItemView& cell);
    // The state has new lists.
    void booksDidChange();

private:
    enum class AllSelectionStatus { Mixed = -1, All = 0, None = 1 };

    bool canEnterEditMode() const;
    void enterEditMode();
    BookList chosenBooks() const;
    AllSelectionStatus allSelectionStatus() const;
    void selectAllOrNone();
    void updateDeletingSelectionNumber();
    void deleteBooksConfirming();
    void deleteChosenBooks();

    ShelfState& m_state;
    ShelfView& m_view;
    Timer m_sheetDelay;
    QPointer<ActionSheet> m_confirmingSheet;
};

} // namespace pelio
