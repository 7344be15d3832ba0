#pragma once

#include "Modules/WebPage/Books/CatalogScreens.h"
#include "Platform/Ui/TableView.h"
#include "Shared/Base/PLVUIViewController.h"

namespace pelio {

class Button;

// The catalogue of an online book outside the reader, which a tap on a row opens at that chapter.
class PLVCatalogViewController : public PLVUIViewController, private TableSource {
public:
    // The book's catalogue must be loaded.
    explicit PLVCatalogViewController(BookPtr book);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    int rowCount(TableView& table, int section) override;
    TableViewCell* cellForRow(TableView& table, IndexPath path) override;

    void updateView();
    void changeOrder();
    void openRow(int row);

    BookPtr m_book;
    bool m_isOrder = true;
    Label* m_titleLabel = nullptr;
    Label* m_infoLabel = nullptr;
    Button* m_orderButton = nullptr;
    TableView* m_table = nullptr;
};

// Gives the store's pages this screen.
class CatalogPages : public CatalogScreens {
public:
    ViewController* makeCatalogViewController(const BookPtr& book) override {
        return book ? new PLVCatalogViewController(book) : nullptr;
    }
};

} // namespace pelio
