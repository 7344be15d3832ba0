#pragma once

#include "Modules/BookShelfClasses/BookShelfViews/PLVBookShelfMenuPopView.h"
#include "Modules/BookShelfClasses/ShelfState.h"
#include "Platform/System/Clock.h"

namespace pelio {

class ShelfView;

// The ways from the shelf to more books: the menu, the add cell and the empty shelf's button.
class ShelfShortcuts : public QObject {
    Q_OBJECT

public:
    ShelfShortcuts(ShelfState& state, ShelfView& view, QObject* parent);

signals:
    void bookImported();

private:
    void showMenu();
    void runMenuItem(PLVBookShelfMenuPopView::Item item);
    void showWifiImport();
    // False while something else is under way; otherwise taps are ignored from now until `duration` is over.
    bool blockTapsFor(Duration duration);
    void gotoBookStoreAfter(Duration delay);

    ShelfState& m_state;
    ShelfView& m_view;
};

} // namespace pelio
