#pragma once

#include "Modules/BookStore/Search/SearchLayers.h"
#include "Shared/Base/PLVUIViewController.h"

namespace pelio {

class Button;
class Label;

// The words searched on this device, newest first, shared by all its users and kept across runs.
namespace SearchHistory {

constexpr int kMaximumWords = 9;

QStringList words();
// Moves a word that is already there to the front; otherwise puts it first and lets the oldest go.
void add(const QString& keyword);
void clear();

} // namespace SearchHistory

// The history list of the search screen: a tap on a word searches it again, its arrow puts it into the search bar.
class PLVHistorySearchVC : public PLVUIViewController, private TableSource {
public:
    explicit PLVHistorySearchVC(PLVSearchTVCDelegate& delegate);

    // Reads the history. With words the completion gets true and the view shows; without, false and the view hides.
    // `autoHidden` false leaves the view as it is.
    void loadHistoryWordsAutoHidden(bool autoHidden, const std::function<void(bool)>& complete = {});
    void addSearchHistoryWithKeyword(const QString& keyword);
    // Lays the list and the clear button out again for the new height.
    void setNewFrame(const QRectF& frame);

    const QStringList& historyWords() const { return m_historyWords; }

protected:
    void viewDidLoad() override;

private:
    int rowCount(TableView& table, int section) override;
    TableViewCell* cellForRow(TableView& table, IndexPath path) override;

    void layOut();
    void clearSearchHistory();
    void rowTapped(int row);
    void arrowTapped(int row);

    PLVSearchTVCDelegate& m_delegate;
    QStringList m_historyWords;
    Label* m_titleLabel = nullptr;
    PLVSearchHistoryTableView* m_tableView = nullptr;
    Button* m_clearButton = nullptr;
    Timer m_tableReload;
};

} // namespace pelio
