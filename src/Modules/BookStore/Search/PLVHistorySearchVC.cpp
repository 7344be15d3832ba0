/*
 * Keeps the searched words in the user defaults and shows them as a table with a clear button
 * below. The functions in SearchHistory read and write the stored list, while the controller works
 * on its own copy, m_historyWords, which the table's source methods read. A change therefore goes
 * to the store first, then into the copy, then into the table by a reload. Taps on a row or its
 * arrow pass the word to the delegate, which runs the search or edits the bar.
 */
#include "Modules/BookStore/Search/PLVHistorySearchVC.h"

#include "CommonLibs/Statistics/Statistics.h"
#include "Platform/System/Resources.h"
#include "Platform/System/UserDefaults.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"
#include "Shared/Pop/PLVPopUitl.h"
#include "Shared/Theme/PLVAppThemeManager.h"

namespace pelio {
namespace {

const QString kHistoryKey = "kSearchHistory_KEY";
// The title label runs from 32 to 52, so the table begins where the label ends.
constexpr double kTitleBottom = 52;
constexpr double kRowHeight = 49;
constexpr double kClearButtonHeight = 49;
// Delays the redraw of a list that has words; an empty list is redrawn at once.
constexpr Duration kTableReloadDelay = 1s;
constexpr double kPressedScale = 0.94;

void store(const QStringList& words) {
    UserDefaults::setValue(kHistoryKey, words);
}

// The icon and the word sit in m_bgView and the arrow beside it, so a press scales the first two
// while the arrow keeps its size. Cells are reused, so the word and arrowTapped must be set again
// for each row.
class PLVHistorySearchTableViewCell : public TableViewCell {
public:
    PLVHistorySearchTableViewCell() {
        setSelectionColor(Qt::transparent);
        const double width = screenWidth();
        m_bgView = contentView()->add<View>(QRectF(0, 0, width, kRowHeight));
        m_bgView->setUserInteractionEnabled(false);
        m_bgView->add<ImageView>(QRectF(15, 13, 22, 22), picture("bookstore_list_icon_search"));
        // On a screen 375 wide the word runs from 48 to 323 and stops 5 points short of the arrow
        // button, which starts at 328.
        m_nameLabel = m_bgView->add<Label>(QRectF(48, 0, width - 100, kRowHeight));
        m_nameLabel->setFont(appFont(16));
        m_nameLabel->setTextColor(themeColor("CommonTitleTextColor1"));
        m_nameLabel->setMinimumScale(0.9);

        // Insets of 10 leave 22 by 22 points of the 42 for the picture, so the area to tap is much
        // larger than the arrow.
        arrowBtn = contentView()->add<Button>(QRectF(width - 47, 3, 42, 42));
        arrowBtn->setName("store.history.arrow");
        arrowBtn->setContentInsets(QMarginsF(10, 10, 10, 10));
        arrowBtn->setImage(picture("bookstore_list_icon_arrow"));
        // Looks arrowTapped up at the time of the tap, so a reused cell calls the handler of the
        // row it shows now.
        arrowBtn->onClick([this] {
            if (arrowTapped)
                arrowTapped();
        });
    }

    void setWord(const QString& word) { m_nameLabel->setText(word); }

    Button* arrowBtn;
    std::function<void()> arrowTapped;

protected:
    // The row sinks a little under the finger and springs back when it is lifted.
    void touchBegan(const Touch& touch) override {
        press("scaleAnim1", PLVPopUitl::PopAnimationScale94Animation());
        TableViewCell::touchBegan(touch);
    }
    void touchEnded(const Touch& touch) override {
        press("scaleAnim2", {.property = Property::Scale,
                             .from = kPressedScale,
                             .to = 1,
                             .spring = Spring::withFeel({.bounciness = 2, .friction = 12})});
        TableViewCell::touchEnded(touch);
    }
    void touchCancelled(const Touch& touch) override {
        press("scaleAnim3", PLVPopUitl::PopAnimationScaleDefaultAnimation());
        TableViewCell::touchCancelled(touch);
    }

private:
    // Takes the running animation away first, so that a release during the sinking replaces it and
    // two animations never scale the view against each other.
    void press(const char* key, const Animation& animation) {
        m_bgView->removeAllAnimations();
        m_bgView->addAnimation(key, animation);
    }

    View* m_bgView;
    Label* m_nameLabel;
};

} // namespace

namespace SearchHistory {

QStringList words() {
    return UserDefaults::value(kHistoryKey).toStringList();
}

void add(const QString& keyword) {
    QStringList history = words();
    // The match is exact, case included. A known word leaves the size unchanged, so nothing needs
    // trimming: adding c to a, b, c gives c, a, b.
    if (history.removeOne(keyword)) {
        history.prepend(keyword);
        return store(history);
    }
    history.prepend(keyword);
    // A loop, so a stored list that is longer than the limit by more than one word is cut down as
    // well.
    while (history.size() > kMaximumWords)
        history.removeLast();
    store(history);
}

void clear() {
    store({});
}

} // namespace SearchHistory

PLVHistorySearchVC::PLVHistorySearchVC(PLVSearchTVCDelegate& delegate) : m_delegate(delegate) {}

void PLVHistorySearchVC::viewDidLoad() {
    PLVUIViewController::viewDidLoad();
    view()->setName("store.history");
    view()->setBackgroundColor(colorWithHex(0xf9f9fb));

    m_titleLabel = view()->add<Label>(QRectF(15, 32, screenWidth() - 15, 20));
    m_titleLabel->setFont(appFont(12));
    m_titleLabel->setTextColor(themeColor("CommonTitleTextColor1"));
    m_titleLabel->setText(localized("StringBookStoreSearchHistory"));
    m_titleLabel->setBackgroundColor(colorWithHex(0xf9f9fb));

    m_tableView = view()->add<PLVSearchHistoryTableView>();
    m_tableView->setName("store.history.list");
    m_tableView->setBackgroundColor(Qt::white);
    m_tableView->setRowHeight(kRowHeight);
    m_tableView->setSeparatorColor(QColor(0xe2, 0xe2, 0xe2, 128));
    m_tableView->setContentInset(QMarginsF(0, 0, 0, kClearButtonHeight + 10));
    m_tableView->touchedSpace = [this] { m_delegate.searchVCTouchSpace(); };
    // From here on the table takes its rows from m_historyWords, so the copy has to be up to date
    // before each reload.
    m_tableView->setSource(this);
    connect(m_tableView, &TableView::didSelect, this, [this](IndexPath path) { rowTapped(path.row); });
    connect(m_tableView, &ScrollView::willBeginDragging, this, [this] { m_delegate.searchVCScrollWordList(); });

    m_clearButton = view()->add<Button>();
    m_clearButton->setName("store.history.clear");
    m_clearButton->setBackgroundColor(Qt::white);
    m_clearButton->setTitle(localized("StringBookStoreSearchClearHistory"));
    m_clearButton->setTitleColor(colorWithHex(0xb3b3b3));
    m_clearButton->setFont(appFont(14));
    m_clearButton->onClick([this] { clearSearchHistory(); });
    // The table and the button were made without frames and get them here.
    layOut();
}

void PLVHistorySearchVC::layOut() {
    const double width = view()->width();
    const double height = view()->height();
    // A view 600 high gives the table 499 points, from 52 to 551, and the button the last 49.
    // Below a height of 101 the difference would be negative, so it stops at zero.
    m_tableView->setFrame(QRectF(0, kTitleBottom, width, std::max(0.0, height - kClearButtonHeight - kTitleBottom)));
    m_clearButton->setFrame(QRectF(0, height - kClearButtonHeight, width, kClearButtonHeight));
}

void PLVHistorySearchVC::setNewFrame(const QRectF& frame) {
    view()->setFrame(frame);
    layOut();
}

void PLVHistorySearchVC::loadHistoryWordsAutoHidden(bool autoHidden, const std::function<void(bool)>& complete) {
    m_historyWords = SearchHistory::words();
    const bool hasWords = !m_historyWords.isEmpty();
    if (autoHidden)
        view()->setHidden(!hasWords);
    // The completion runs before the table is redrawn, so it may rely on historyWords() but not on
    // the rows in sight.
    if (complete)
        complete(hasWords);
    if (hasWords)
        m_tableReload = after(kTableReloadDelay, this, [this] { m_tableView->reloadData(); });
    else
        m_tableView->reloadData();
}

// Renews the store and the copy but not the table; callers follow with
// loadHistoryWordsAutoHidden() to show the change.
void PLVHistorySearchVC::addSearchHistoryWithKeyword(const QString& keyword) {
    SearchHistory::add(keyword);
    m_historyWords = SearchHistory::words();
}

int PLVHistorySearchVC::rowCount(TableView&, int) {
    return static_cast<int>(m_historyWords.size());
}

TableViewCell* PLVHistorySearchVC::cellForRow(TableView& table, IndexPath path) {
    auto* cell = table.dequeue<PLVHistorySearchTableViewCell>();
    cell->setWord(m_historyWords.value(path.row));
    cell->arrowBtn->setTag(path.row);
    cell->arrowTapped = [this, row = path.row] { arrowTapped(row); };
    return cell;
}

void PLVHistorySearchVC::clearSearchHistory() {
    reportClick(20008, Stat::Click_BookStore_Search_ClearHistoryClick, Stat::PageView_BookStore);
    playClickAnimation(m_clearButton);
    SearchHistory::clear();
    loadHistoryWordsAutoHidden(true);
    // An earlier load may have left a delayed reload waiting; the table is redrawn now, so that
    // one is dropped.
    m_tableReload.cancel();
    m_tableView->reloadData();
}

void PLVHistorySearchVC::rowTapped(int row) {
    // The copy can change before the table is redrawn, so the row is checked against the present
    // list; at() must not be called outside it.
    if (row < 0 || row >= m_historyWords.size())
        return;
    reportClick(20007, Stat::Click_BookStore_Search_HistoryWordClick, Stat::PageView_BookStore);
    m_delegate.searchVCSearch(m_historyWords.at(row));
}

void PLVHistorySearchVC::arrowTapped(int row) {
    if (row >= 0 && row < m_historyWords.size())
        m_delegate.searchVCEditWord(m_historyWords.at(row));
}

} // namespace pelio
