#include "engine/document/HtmlReader.h"
#include "engine/document/Markup.h"
#include "engine/formats/BookFile.h"
#include "engine/formats/Charset.h"
#include "engine/formats/Package.h"
#include "engine/util/NameIndex.h"
#include "engine/util/Strings.h"
#include "engine/util/Unicode.h"

#include <algorithm>

namespace eko {
namespace {

/// The places of the spine's chapters by their paths.
class ChaptersByPath {
public:
    explicit ChaptersByPath(const std::vector<SpineItem>& spine) : m_spine(spine) {}

    void reserve(size_t count) { m_index = NameIndex(count); }

    /// Indexes the spine's last chapter; false when an earlier one has its path.
    bool addLast() {
        const auto place = static_cast<uint32_t>(m_spine.size() - 1);
        return !m_index.add(place, m_spine[place].path, pathOf());
    }

    std::optional<int> find(std::string_view path) const {
        const std::optional<uint32_t> place = m_index.find(path, pathOf());
        return place ? std::optional(static_cast<int>(*place)) : std::nullopt;
    }

    bool contains(std::string_view path) const { return find(path).has_value(); }

private:
    struct PathOf {
        const std::vector<SpineItem>& spine;
        std::string_view operator()(uint32_t place) const { return spine[place].path; }
    };
    PathOf pathOf() const { return {m_spine}; }

    const std::vector<SpineItem>& m_spine;
    NameIndex m_index;
};

Node parseEntry(const Container& container, const std::string& path) {
    return parseMarkup(decodeToUtf8(container.read(path).value_or(""))).value_or(Node());
}

/// Both kinds of catalogue nest their entries alike: <li> with <a>, and <navPoint> with <content>. An entry leads where
/// its first link inside leads, so that one that only groups others leads to the first of them, and is called by the
/// text of its first child that is no link target. A page of navigation can hold several lists.
class CatalogReader final : public MarkupHandler {
public:
    struct List {
        std::string type;
        std::vector<std::optional<CatalogEntry>> entries; ///< in document order, with a place for each while it is open
    };

    /// With `namedChapters`, the reading ends as soon as the list that will be the catalogue has named each of the
    /// chapters before that one: later entries cannot rename them.
    CatalogReader(const std::string& base, const ChaptersByPath& chaptersByPath, bool isNavPage, size_t namedChapters)
        : m_base(base), m_chaptersByPath(chaptersByPath), m_isNavPage(isNavPage), m_isNamed(namedChapters, false) {
        if (!isNavPage)
            lists.emplace_back();
    }

    bool wantsMore() const override { return !hasNamedEnough(); }

    /// Whether the reading ended before the end, and only the first chapters' names are known.
    bool hasNamedEnough() const { return !m_isNamed.empty() && m_namedCount == m_isNamed.size() && m_open.empty(); }

    void startElement(const std::string& name, const Attributes& attributes) override {
        ++m_depth;
        if (m_isNavPage && name == "nav" && m_listDepth == 0) {
            lists.push_back({std::string(attributeOf(attributes, "type")), {}});
            m_listDepth = m_depth;
            // The first list called a table of contents is the one, and without one the first of all.
            const bool isToc = hasWord(lists.back().type, "toc");
            m_isFinalList = isToc && std::none_of(lists.begin(), lists.end() - 1,
                                                  [](const List& list) { return hasWord(list.type, "toc"); });
            std::fill(m_isNamed.begin(), m_isNamed.end(), false);
            m_namedCount = 0;
        }
        if (m_isNavPage && m_listDepth == 0)
            return;

        for (Open& entry : m_open) {
            if (!entry.link && name == (entry.isListItem ? "a" : "content"))
                entry.link = attributeOf(attributes, entry.isListItem ? "href" : "src");
        }
        if (!m_open.empty() && m_depth == m_open.back().depth + 1 && m_open.back().labelDepth == 0 &&
            name != "content") {
            m_open.back().labelDepth = m_depth;
            m_open.back().isLabelOpen = true;
        }
        if (name == "li" || name == "navpoint") {
            std::vector<std::optional<CatalogEntry>>& entries = lists.back().entries;
            m_open.push_back({.place = entries.size(),
                              .level = static_cast<int>(m_open.size()),
                              .depth = m_depth,
                              .isListItem = name == "li"});
            entries.emplace_back();
        }
    }

    void endElement() override {
        if (!m_open.empty() && m_open.back().depth == m_depth)
            close(m_open.back());
        for (Open& entry : m_open)
            entry.isLabelOpen = entry.isLabelOpen && entry.labelDepth != m_depth;
        if (m_depth == m_listDepth)
            m_listDepth = 0;
        --m_depth;
    }

    void text(std::string_view text) override {
        for (Open& entry : m_open) {
            if (entry.isLabelOpen)
                entry.label += text;
        }
    }

    /// The list that the page calls its table of contents, else its first.
    std::vector<CatalogEntry> catalog() const {
        const auto toc =
            std::find_if(lists.begin(), lists.end(), [](const List& list) { return hasWord(list.type, "toc"); });
        std::vector<CatalogEntry> catalog;
        if (!lists.empty()) {
            for (const std::optional<CatalogEntry>& entry : (toc == lists.end() ? lists.front() : *toc).entries) {
                if (entry)
                    catalog.push_back(*entry);
            }
        }
        return catalog;
    }

    std::vector<List> lists;

private:
    struct Open {
        size_t place = 0;
        int level = 0;
        size_t depth = 0;
        bool isListItem = true;
        std::optional<std::string> link;
        size_t labelDepth = 0;
        bool isLabelOpen = false;
        std::string label;
    };

    void close(const Open& entry) {
        const std::optional<Uri> uri = entry.link ? Uri::resolve(m_base, *entry.link) : std::nullopt;
        const std::optional<int> chapter = uri ? m_chaptersByPath.find(uri->path) : std::nullopt;
        if (chapter && entry.labelDepth > 0) {
            if (std::string title = simplified(entry.label); !title.empty()) {
                lists.back().entries[entry.place] = CatalogEntry{*chapter, entry.level, std::move(title), *uri};
                const auto index = static_cast<size_t>(*chapter);
                if (m_isFinalList && index < m_isNamed.size() && !m_isNamed[index]) {
                    m_isNamed[index] = true;
                    ++m_namedCount;
                }
            }
        }
        m_open.pop_back();
    }

    const std::string& m_base;
    const ChaptersByPath& m_chaptersByPath;
    bool m_isNavPage;
    bool m_isFinalList = !m_isNavPage;
    std::vector<bool> m_isNamed;
    size_t m_namedCount = 0;
    size_t m_depth = 0;
    size_t m_listDepth = 0;
    std::vector<Open> m_open;
};

class Epub final : public BookFile {
public:
    explicit Epub(std::unique_ptr<Container> container) : m_container(std::move(container)) {}

    std::optional<OpenError> open() {
        const Node index = parseEntry(*m_container, "META-INF/container.xml");
        const Node* rootFile = index.find("rootfile");
        const std::string path = rootFile ? normalizedPath(rootFile->attribute("full-path")).value_or("") : "";
        // Most packages are plain XML, which is told and read at a glance; the others take the parser.
        const std::string bytes = m_container->read(path).value_or("");
        std::optional<Package> scanned = scanPackage(bytes, path);
        Package package = scanned ? std::move(*scanned) : readPackage(bytes, path);
        if (!package.hasSpine)
            return OpenError::Damaged;

        readSpine(std::move(package.spine));
        if (m_spine.empty())
            return package.referenceCount == 0 ? OpenError::Empty : OpenError::Damaged;
        if (hasEncryptedChapters())
            return OpenError::Damaged;

        for (const uint64_t weight : m_weights)
            m_totalWeight += weight;
        m_metadata = {package.title, package.creator, package.coverPath};
        m_navigationPath = package.navigationPath;
        m_ncxPath = package.ncxPath;
        m_reader.emplace(m_container.get(), package.language);
        return std::nullopt;
    }

    Metadata metadata() const override { return m_metadata; }
    const Container* container() const override { return m_container.get(); }

    bool needsSplitting() const override { return true; }

    // The first chapters are given as soon as the catalogue has named them, which its first entries usually do, and
    // the rest once it has been read through. A chapter weighs its entry's bytes.
    Contents readContents(const std::string&, int count) override {
        const size_t end =
            count < 0 ? m_spine.size() : std::min(m_spine.size(), m_chaptersGiven + static_cast<size_t>(count));
        std::vector<std::optional<std::string>> names;
        if (!m_catalog && end < m_spine.size())
            names = namesOfFirstChapters(end);
        if (names.empty())
            names = namesOfChapters(catalog(), end);

        Contents contents{.isComplete = end == m_spine.size(), .totalSize = m_totalWeight};
        for (size_t index = m_chaptersGiven; index < end; ++index) {
            // A file that the catalogue does not name carries on the chapter before it.
            if (names[index])
                m_lastTitle = *names[index];
            contents.chapters.push_back({m_lastTitle, m_spine[index].path, m_weights[index]});
        }
        m_chaptersGiven = end;
        if (contents.isComplete)
            contents.catalog = catalog();
        return contents;
    }

    std::shared_ptr<const Document> loadChapter(int index) const override {
        const SpineItem& item = m_spine[index];
        if (item.isPicture) {
            const std::string source = Uri{item.path, ""}.toString();
            return std::make_shared<Document>(m_reader->read("", "<img src=\"" + source + "\">"));
        }
        const std::optional<std::string> bytes = m_container->read(item.path);
        return bytes ? std::make_shared<Document>(m_reader->read(item.path, decodeToUtf8(*bytes))) : nullptr;
    }

private:
    void readSpine(std::vector<SpineItem> items) {
        // A file that is missing is no chapter; one that is there weighs its bytes. Both come from one look at the
        // archive's directory, as a book can have thousands.
        // A file that the spine names again is read once, where it comes first.
        m_spine.reserve(items.size());
        m_chaptersByPath.reserve(items.size());
        for (SpineItem& item : items) {
            const std::optional<uint64_t> size = m_container->sizeOf(item.path);
            if (!size)
                continue;
            m_spine.push_back(std::move(item));
            if (!m_chaptersByPath.addLast()) {
                m_spine.pop_back();
                continue;
            }
            m_weights.push_back(std::clamp<uint64_t>(*size, 1, Container::kMaxEntrySize));
        }
    }

    /// Obfuscated fonts are listed in the same file, and do no harm.
    bool hasEncryptedChapters() const {
        const Node encryption = parseEntry(*m_container, "META-INF/encryption.xml");
        for (const Node* reference : encryption.findAll("cipherreference")) {
            const std::optional<Uri> uri = Uri::resolve("", reference->attribute("uri"));
            if (uri && m_chaptersByPath.contains(uri->path))
                return true;
        }
        return false;
    }

    CatalogReader readCatalogFile(const std::string& path, bool isNavPage, size_t namedChapters) const {
        return readXmlOrHtml<CatalogReader>(m_container->read(path).value_or(""), path, m_chaptersByPath, isNavPage,
                                            namedChapters);
    }

    /// As `readCatalogFile`, of a catalogue whose first entries name the first chapters, as most do: then only its head
    /// is inflated, which is most of the time that a long one takes. The XML parser tells the same of the head as of
    /// the whole file until the reading ends, so what is read is the same; one that the head does not satisfy is read
    /// whole.
    CatalogReader readCatalogHead(const std::string& path, bool isNavPage, size_t namedChapters) const {
        constexpr size_t kHeadSize = 16 << 10;
        if (m_container->sizeOf(path).value_or(0) > kHeadSize) {
            CatalogReader reader(path, m_chaptersByPath, isNavPage, namedChapters);
            if (readWellFormedXml(m_container->readStart(path, kHeadSize).value_or(""), reader) &&
                reader.hasNamedEnough())
                return reader;
        }
        return readCatalogFile(path, isNavPage, namedChapters);
    }

    /// The catalogue's names of the chapters before `end`, when its first entries give them all; else nothing, and
    /// then the whole catalogue has been read and kept, as it will be needed at once.
    std::vector<std::optional<std::string>> namesOfFirstChapters(size_t end) {
        std::vector<CatalogEntry> catalog;
        for (const auto& [path, isNavPage] : {std::pair(&m_navigationPath, true), std::pair(&m_ncxPath, false)}) {
            if (path->empty() || !catalog.empty())
                continue;
            const CatalogReader reader = readCatalogHead(*path, isNavPage, end);
            if (reader.hasNamedEnough()) {
                std::vector<CatalogEntry> first = reader.catalog();
                std::stable_sort(first.begin(), first.end(), byChapter);
                return namesOfChapters(first, end);
            }
            catalog = reader.catalog();
        }
        m_catalog = completed(std::move(catalog));
        return {};
    }

    static bool byChapter(const CatalogEntry& a, const CatalogEntry& b) { return a.chapter < b.chapter; }

    /// The first entry of a chapter names it.
    static std::vector<std::optional<std::string>> namesOfChapters(const std::vector<CatalogEntry>& catalog,
                                                                   size_t end) {
        std::vector<std::optional<std::string>> names(end);
        for (auto entry = catalog.rbegin(); entry != catalog.rend(); ++entry) {
            if (static_cast<size_t>(entry->chapter) < end)
                names[static_cast<size_t>(entry->chapter)] = entry->title;
        }
        return names;
    }

    const std::vector<CatalogEntry>& catalog() {
        if (!m_catalog) {
            std::vector<CatalogEntry> catalog;
            if (!m_navigationPath.empty())
                catalog = readCatalogFile(m_navigationPath, true, 0).catalog();
            if (catalog.empty() && !m_ncxPath.empty())
                catalog = readCatalogFile(m_ncxPath, false, 0).catalog();
            m_catalog = completed(std::move(catalog));
        }
        return *m_catalog;
    }

    std::vector<CatalogEntry> completed(std::vector<CatalogEntry> catalog) const {
        if (catalog.empty())
            return catalogFromPageTitles();
        std::stable_sort(catalog.begin(), catalog.end(), byChapter);
        return catalog;
    }

    std::vector<CatalogEntry> catalogFromPageTitles() const {
        constexpr size_t kHeadSize = 2048;
        std::vector<CatalogEntry> catalog;
        for (const SpineItem& item : m_spine) {
            const int index = static_cast<int>(catalog.size());
            const std::string head = m_container->readStart(item.path, kHeadSize).value_or("");
            const std::string title = item.isPicture ? "" : HtmlReader::titleOf(decodeToUtf8(head));
            catalog.push_back({index, 0, title.empty() ? std::to_string(index + 1) : title, {item.path, ""}});
        }
        return catalog;
    }

    std::unique_ptr<Container> m_container;
    std::optional<HtmlReader> m_reader;
    Metadata m_metadata;
    std::vector<SpineItem> m_spine;
    std::vector<uint64_t> m_weights; ///< of each chapter
    ChaptersByPath m_chaptersByPath{m_spine};
    uint64_t m_totalWeight = 0;
    std::string m_navigationPath;
    std::string m_ncxPath;

    // What has been given of the contents.
    std::optional<std::vector<CatalogEntry>> m_catalog; ///< once it has been read through
    size_t m_chaptersGiven = 0;
    std::string m_lastTitle;
};

} // namespace

OpenResult openEpub(std::unique_ptr<Container> container) {
    auto epub = std::make_unique<Epub>(std::move(container));
    if (const std::optional<OpenError> error = epub->open())
        return *error;
    return epub;
}

} // namespace eko
