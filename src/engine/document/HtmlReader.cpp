/*
 * Makes a document out of one page: the markup becomes a tree, the sheets named in it go into a
 * cascade in page order, and DocumentBuilder walks the tree with that cascade. addLinkedSheet and
 * addSheet call each other to follow imports, sharing a PageSheets that limits their number for
 * the page. Parsed sheets are kept in m_sheets for later pages, under m_mutex.
 */
#include "engine/document/HtmlReader.h"

#include "engine/document/DocumentBuilder.h"
#include "engine/document/PlainText.h"
#include "engine/util/Strings.h"
#include "engine/util/Unicode.h"
#include "engine/util/Uri.h"

#include <set>

namespace eko {
namespace {

constexpr int kMaxSheets = 24;
constexpr size_t kMaxSheetSize = 1 << 20;

void collectSheets(const Node& parent, std::vector<const Node*>& found) {
    for (const Node& node : parent.children) {
        const bool isLink = node.name == "link" && lowerCased(trimmed(node.attribute("rel"))) == "stylesheet";
        if ((isLink || node.name == "style") && node.attribute("media") != "print")
            found.push_back(&node);
        collectSheets(node, found);
    }
}

/// The Western words in an East Asian book are English, as a rule.
bool suitsEnglishHyphens(std::string_view language) {
    // The first two letters decide, so en-GB counts as en. A language that is not named counts as
    // suitable.
    return language.empty() || hasWord("en zh ja ko", lowerCased(language.substr(0, 2)));
}

} // namespace

struct HtmlReader::PageSheets {
    Cascade cascade;
    std::set<std::string> paths; ///< sheets can import each other
    int room = kMaxSheets;
};

HtmlReader::HtmlReader(const Container* container, std::string language)
    : m_container(container), m_language(std::move(language)) {}

Document HtmlReader::read(const std::string& path, std::string_view markup) const {
    const std::optional<Node> root = parseMarkup(markup);
    if (!root)
        return documentFromText(u"", withoutMarkup(toUtf16(markup)));

    std::vector<const Node*> sheets;
    collectSheets(*root, sheets);
    PageSheets page;
    for (const Node* sheet : sheets) {
        if (sheet->name == "link")
            addLinkedSheet(page, path, sheet->attribute("href"));
        else if (page.room-- > 0)
            addSheet(page, std::make_shared<StyleSheet>(parseStyleSheet(sheet->allText())), path);
    }

    Document document = DocumentBuilder(m_container, path, std::move(page.cascade)).build(*root);
    const Node* html = root->find("html");
    const std::string_view language = html ? html->attribute("lang") : "";
    document.suitsEnglishHyphens = suitsEnglishHyphens(language.empty() ? m_language : language);
    return document;
}

void HtmlReader::addSheet(PageSheets& page, const std::shared_ptr<const StyleSheet>& sheet,
                          const std::string& base) const {
    // Imports go into the cascade before the sheet that names them, so its own rules come later.
    for (const std::string& reference : sheet->imports)
        addLinkedSheet(page, base, reference);
    page.cascade.add(sheet);
}

void HtmlReader::addLinkedSheet(PageSheets& page, const std::string& base, std::string_view reference) const {
    const std::optional<Uri> uri = Uri::resolve(base, reference);
    // The set of paths ends a circle of imports. A slot is spent only on a reference that
    // resolves, though also on a repeated one.
    if (!uri || !m_container || page.room-- <= 0 || !page.paths.insert(uri->path).second)
        return;

    // Held through reading and parsing, so that two threads do not parse the same sheet twice. It
    // is released before addSheet, which can come back here for imports and would block on its own
    // lock.
    std::unique_lock lock(m_mutex);
    if (m_sheets.size() > kMaxSheets)
        m_sheets.clear();
    std::shared_ptr<const StyleSheet> sheet = m_sheets[uri->path];
    // A file that cannot be read is kept as an empty sheet, and so is not tried again for the next
    // page.
    if (!sheet) {
        const std::string css = m_container->readStart(uri->path, kMaxSheetSize).value_or("");
        const size_t start = css.starts_with("\xEF\xBB\xBF") ? 3 : 0;
        sheet = m_sheets[uri->path] = std::make_shared<StyleSheet>(parseStyleSheet(css.substr(start)));
    }
    lock.unlock();
    addSheet(page, sheet, uri->path);
}

std::string HtmlReader::titleOf(std::string_view markup) {
    constexpr size_t kHeadSize = 16 << 10;
    // Only the first 16 KiB are parsed; if they give no tree or no title, the result is empty.
    const Node head = parseMarkup(markup.substr(0, kHeadSize)).value_or(Node());
    const Node* title = head.find("title");
    return title ? simplified(title->allText()) : "";
}

} // namespace eko
