/*
 * Fetches completions for a typed text and lists them with the matching part coloured. The search
 * view starts the request, takes the parsed words from it and hands them to reloadSuggestWords(),
 * after which the table reads them row by row. Taps and drags on the list go back to the search
 * view through the delegate.
 */
#include "Modules/BookStore/Search/PLVSearchSuggestViewController.h"

#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Fonts.h"

#include <QJsonArray>

namespace pelio {
namespace {

constexpr double kRowHeight = 48;
const QColor kMatchColor = colorWithHex(0xf30034);

} // namespace

PLVSearchSugRequest::PLVSearchSugRequest() : PLVCustomRequest(PLVRequestBusinessType::Comment) {
    setShouldIgnoreFilters(true);
}

std::shared_ptr<PLVSearchSugRequest> PLVSearchSugRequest::initWithKeyWord(const QString& keyWord) {
    if (keyWord.isEmpty())
        return nullptr;
    auto request = std::make_shared<PLVSearchSugRequest>();
    request->m_keyWord = keyWord;
    return request;
}

RequestParams PLVSearchSugRequest::requestArgument() const {
    RequestParams params{{"do", "is_pay_sugs"}};
    if (!m_keyWord.isEmpty())
        params["q"] = m_keyWord;
    return params;
}

// No value means that the reply is missing or its data is not an array, and the caller then hides
// the list. An empty array is a valid answer and gives an empty list of words.
std::optional<QStringList> PLVSearchSugRequest::suggestWords() const {
    const auto reply = responseBusinessObject();
    if (!reply || !reply->value("data").isArray())
        return std::nullopt;
    QStringList words;
    // An element that is not a text becomes an empty string; it keeps its row, but a tap on it
    // does nothing.
    for (const QJsonValue& word : reply->value("data").toArray())
        words.append(word.toString());
    return words;
}

PLVSearchSuggestViewController::PLVSearchSuggestViewController(const QRectF& viewFrame,
                                                               SearchdidSelectingSugWordDelegate& delegate)
    : m_viewFrame(viewFrame), m_delegate(delegate) {}

void PLVSearchSuggestViewController::viewDidLoad() {
    PLVUIViewController::viewDidLoad();
    view()->setFrame(m_viewFrame);
    m_sugTableView = view()->add<TableView>(view()->bounds());
    m_sugTableView->setName("store.suggestions");
    m_sugTableView->setBackgroundColor(Qt::white);
    m_sugTableView->setSeparatorColor(colorWithHex(0xf0f0f2));
    m_sugTableView->setRowHeight(kRowHeight);
    m_sugTableView->setSource(this);
    connect(m_sugTableView, &TableView::didSelect, this, [this](IndexPath path) {
        if (const QString word = m_suggestWords.value(path.row); !word.isEmpty())
            m_delegate.didSelectingSugWord(word);
    });
    connect(m_sugTableView, &ScrollView::willBeginDragging, this, [this] { m_delegate.didScrollSugWords(); });
}

// Replaces words and keyword together, so that the coloured match belongs to the request that
// brought the words. The view must be loaded, because viewDidLoad() makes the table.
void PLVSearchSuggestViewController::reloadSuggestWords(const QStringList& words, const QString& keyWord) {
    m_suggestWords = words;
    m_keyWord = keyWord;
    m_sugTableView->reloadData();
    m_sugTableView->setContentOffset({0, 0});
}

// A row for each completion, ten at most: no empty ruled rows under them.
int PLVSearchSuggestViewController::rowCount(TableView&, int) {
    // With 14 words this gives 10 rows, with 3 it gives 3.
    return static_cast<int>(std::min<qsizetype>(m_suggestWords.size(), kRowCount));
}

TableViewCell* PLVSearchSuggestViewController::cellForRow(TableView& table, IndexPath path) {
    auto* cell = table.dequeue<TableViewCell>();
    cell->setSelectionColor(Qt::transparent);
    Label* label = cell->textLabel();
    label->setFont(appFont(16));
    label->setTextColor(colorWithHex(0x323232));

    const QString word = m_suggestWords.value(path.row);
    // indexOf() finds an empty text at position 0, hence the separate test. The match respects
    // case; typing "ab" colours two characters from position 1 in "cabab".
    const qsizetype match = m_keyWord.isEmpty() ? -1 : word.indexOf(m_keyWord);
    if (match < 0)
        label->setText(word);
    else
        label->setText(word, {TextRun{.start = match, .length = m_keyWord.size(), .color = kMatchColor}});
    return cell;
}

} // namespace pelio
