#pragma once

#include "CommonLibs/Network/PLVCustomRequest.h"
#include "Platform/Ui/TableView.h"
#include "Shared/Base/PLVUIViewController.h"

namespace pelio {

// Completions of a text that is being typed. Asks no signature and no common parameters.
class PLVSearchSugRequest : public PLVCustomRequest {
public:
    // Null for an empty keyword.
    static std::shared_ptr<PLVSearchSugRequest> initWithKeyWord(const QString& keyWord);

    QString requestUrl() const override { return "/novel/i.php"; }
    RequestParams requestArgument() const override;
    // The reply's "data", when it is a list of texts.
    std::optional<QStringList> suggestWords() const;

    const QString& keyWord() const { return m_keyWord; }

    PLVSearchSugRequest();

private:
    QString m_keyWord;
};

class SearchdidSelectingSugWordDelegate {
public:
    virtual ~SearchdidSelectingSugWordDelegate() = default;

    virtual void didSelectingSugWord(const QString& word) = 0;
    virtual void didScrollSugWords() = 0;
};

// The list of completions over the search screen: a row for each of the first ten, the first match of the typed text
// in red.
class PLVSearchSuggestViewController : public PLVUIViewController, private TableSource {
public:
    static constexpr int kRowCount = 10;

    PLVSearchSuggestViewController(const QRectF& viewFrame, SearchdidSelectingSugWordDelegate& delegate);

    void reloadSuggestWords(const QStringList& words, const QString& keyWord);
    const QStringList& suggestWords() const { return m_suggestWords; }

protected:
    void viewDidLoad() override;

private:
    int rowCount(TableView& table, int section) override;
    TableViewCell* cellForRow(TableView& table, IndexPath path) override;

    QRectF m_viewFrame;
    SearchdidSelectingSugWordDelegate& m_delegate;
    TableView* m_sugTableView = nullptr;
    QStringList m_suggestWords;
    QString m_keyWord;
};

} // namespace pelio
