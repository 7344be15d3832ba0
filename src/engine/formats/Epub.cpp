#include "engine/document/HtmlReader.h"
#include "engine/document/Markup.h"
#include "engine/formats/BookFile.h"
#include "engine/formats/Charset.h"
#include "engine/util/Strings.h"
#include "engine/util/Unicode.h"

#include <algorithm>

namespace eko {
namespace {

Node parseEntry(const Container& container, const std::string& path) {
    return parseMarkup(decodeToUtf8(container.read(path).value_or(""))).value_or(Node());
}

std::string_view attributeOf(const Attributes& attributes, std::string_view name) {
    for (const auto& [key, value] : attributes) {
        if (key == name)
            return value;
    }
    return "";
}

/// The package and its catalogue are XML, and long in a book of thousands of chapters, so they are read as they stream
/// by, without a tree. One that is not well-formed is read as HTML, however broken, and told to a fresh handler.
template <typename Handler, typename... Arguments>
Handler readEntry(const Container& container, const std::string& path, const Arguments&... arguments) {
    const std::string bytes = container.read(path).value_or("");
    Handler handler(arguments...);
    if (readWellFormedXml(bytes, handler))
        return handler;
    Handler fromMarkup(arguments...);
    replay(parseMarkup(decodeToUtf8(bytes)).value_or(Node()), fromMarkup);
    return fromMarkup;
}

struct ManifestItem {
    std::string id;
    std::string path;
    std::string mediaType;
    std::string properties;

    bool isPicture() const { return mediaType.starts_with("image/") && mediaType != "image/svg+xml"; }
};

/// The text of the first element of a name, wherever it is.
class FirstText {
public:
    explicit FirstText(std::string_view name) : m_name(name) {}

    void start(std::string_view name, size_t depth) {
        if (!m_isSeen && name == m_name) {
            m_isSeen = true;
            m_depth = depth;
        }
    }
    void end(size_t depth) {
        if (depth == m_depth)
            m_depth = 0;
    }
    void add(std::string_view text) {
        if (m_depth > 0)
            m_text += text;
    }
    std::string text() const { return simplified(m_text); }

private:
    std::string_view m_name;
    bool m_isSeen = false;
    size_t m_depth = 0;
    std::string m_text;
};

/// The manifest, the first spine, the cover's name and the metadata that the shelf shows.
class PackageReader final : public MarkupHandler {
public:
    explicit PackageReader(const std::string& path) : m_path(path) {}

    void startElement(const std::string& name, const Attributes& attributes) override {
        ++m_depth;
        if (name == "item") {
            if (const std::optional<Uri> uri = Uri::resolve(m_path, attributeOf(attributes, "href"))) {
                manifest.push_back({std::string(attributeOf(attributes, "id")), uri->path,
                                    std::string(attributeOf(attributes, "media-type")),
                                    std::string(attributeOf(attributes, "properties"))});
            }
        } else if (name == "itemref" && m_spineDepth > 0) {
            spine.emplace_back(attributeOf(attributes, "idref"));
        } else if (name == "spine" && !hasSpine) {
            hasSpine = true;
            m_spineDepth = m_depth;
        } else if (name == "meta" && attributeOf(attributes, "name") == "cover") {
            coverId = attributeOf(attributes, "content");
        }
        for (FirstText* field : {&title, &creator, &language})
            field->start(name, m_depth);
    }

    void endElement() override {
        for (FirstText* field : {&title, &creator, &language})
            field->end(m_depth);
        if (m_depth == m_spineDepth)
            m_spineDepth = 0;
        --m_depth;
    }

    void text(std::string_view text) override {
        for (FirstText* field : {&title, &creator, &language})
            field->add(text);
    }

    std::vector<ManifestItem> manifest;
    std::vector<std::string> spine; ///< the references, in order
    bool hasSpine = false;
    std::string coverId;
    FirstText title{"title"};
    FirstText creator{"creator"};
    FirstText language{"language"};

private:
    const std::string& m_path;
    size_t m_depth = 0;
    size_t m_spineDepth = 0;
};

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
    CatalogReader(const std::string& base, const std::unordered_map<std::string, int>& chaptersByPath, bool isNavPage,
                  size_t namedChapters)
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
        const auto chapter = uri ? m_chaptersByPath.find(uri->path) : m_chaptersByPath.end();
        if (chapter != m_chaptersByPath.end() && entry.labelDepth > 0) {
            if (std::string title = simplified(entry.label); !title.empty()) {
                lists.back().entries[entry.place] = CatalogEntry{chapter->second, entry.level, std::move(title), *uri};
                const auto index = static_cast<size_t>(chapter->second);
                if (m_isFinalList && index < m_isNamed.size() && !m_isNamed[index]) {
                    m_isNamed[index] = true;
                    ++m_namedCount;
                }
            }
        }
        m_open.pop_back();
    }

    const std::string& m_base;
    const std::unordered_map<std::string, int>& m_chaptersByPath;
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
        PackageReader package = readEntry<PackageReader>(*m_container, path, path);
        if (!package.hasSpine)
            return OpenError::Damaged;

        m_manifest = std::move(package.manifest);
        readSpine(package.spine);
        if (m_spine.empty())
            return package.spine.empty() ? OpenError::Empty : OpenError::Damaged;
        if (hasEncryptedChapters())
            return OpenError::Damaged;

        for (const uint64_t weight : m_weights)
            m_totalWeight += weight;
        m_metadata = {package.title.text(), package.creator.text(), findCover(package.coverId)};
        m_reader.emplace(m_container.get(), package.language.text());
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
            contents.chapters.push_back({m_lastTitle, m_spine[index]->path, m_weights[index]});
        }
        m_chaptersGiven = end;
        if (contents.isComplete)
            contents.catalog = catalog();
        return contents;
    }

    std::shared_ptr<const Document> loadChapter(int index) const override {
        const ManifestItem& item = *m_spine[index];
        if (item.isPicture()) {
            const std::string source = Uri{item.path, ""}.toString();
            return std::make_shared<Document>(m_reader->read("", "<img src=\"" + source + "\">"));
        }
        const std::optional<std::string> bytes = m_container->read(item.path);
        return bytes ? std::make_shared<Document>(m_reader->read(item.path, decodeToUtf8(*bytes))) : nullptr;
    }

private:
    void readSpine(const std::vector<std::string>& references) {
        std::unordered_map<std::string_view, const ManifestItem*> itemsById;
        for (const ManifestItem& item : m_manifest)
            itemsById.emplace(item.id, &item);

        // A file that is missing is no chapter; one that is there weighs its bytes. Both come from one look at the
        // archive's directory, as a book can have thousands.
        for (const std::string& reference : references) {
            const auto found = itemsById.find(reference);
            if (found == itemsById.end() || m_chaptersByPath.contains(found->second->path))
                continue;
            const std::optional<uint64_t> size = m_container->sizeOf(found->second->path);
            if (!size)
                continue;
            m_chaptersByPath.emplace(found->second->path, static_cast<int>(m_spine.size()));
            m_spine.push_back(found->second);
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

    template <typename Predicate>
    const ManifestItem* findItem(Predicate predicate) const {
        const auto found = std::find_if(m_manifest.begin(), m_manifest.end(), predicate);
        return found == m_manifest.end() ? nullptr : &*found;
    }

    std::string findCover(std::string_view coverId) const {
        const ManifestItem* cover = findItem([&](const ManifestItem& item) {
            return item.isPicture() && (hasWord(item.properties, "cover-image") || item.id == coverId);
        });
        if (!cover) {
            cover = findItem([](const ManifestItem& item) {
                return item.isPicture() && lowerCased(item.id + item.path).find("cover") != std::string::npos;
            });
        }
        return cover ? cover->path : "";
    }

    const ManifestItem* navigationPage() const {
        return findItem([](const ManifestItem& item) { return hasWord(item.properties, "nav"); });
    }

    const ManifestItem* ncx() const {
        return findItem([](const ManifestItem& item) {
            return item.mediaType == "application/x-dtbncx+xml" || item.path.ends_with(".ncx");
        });
    }

    CatalogReader readCatalogFile(const ManifestItem& item, bool isNavPage, size_t namedChapters) const {
        return readEntry<CatalogReader>(*m_container, item.path, item.path, m_chaptersByPath, isNavPage, namedChapters);
    }

    /// The catalogue's names of the chapters before `end`, when its first entries give them all; else nothing, and
    /// then the whole catalogue has been read and kept, as it will be needed at once.
    std::vector<std::optional<std::string>> namesOfFirstChapters(size_t end) {
        std::vector<CatalogEntry> catalog;
        for (const auto& [item, isNavPage] : {std::pair(navigationPage(), true), std::pair(ncx(), false)}) {
            if (!item || !catalog.empty())
                continue;
            const CatalogReader reader = readCatalogFile(*item, isNavPage, end);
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
            if (const ManifestItem* item = navigationPage())
                catalog = readCatalogFile(*item, true, 0).catalog();
            if (const ManifestItem* item = ncx(); catalog.empty() && item)
                catalog = readCatalogFile(*item, false, 0).catalog();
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
        for (const ManifestItem* item : m_spine) {
            const int index = static_cast<int>(catalog.size());
            const std::string head = m_container->readStart(item->path, kHeadSize).value_or("");
            const std::string title = item->isPicture() ? "" : HtmlReader::titleOf(decodeToUtf8(head));
            catalog.push_back({index, 0, title.empty() ? std::to_string(index + 1) : title, {item->path, ""}});
        }
        return catalog;
    }

    std::unique_ptr<Container> m_container;
    std::optional<HtmlReader> m_reader;
    Metadata m_metadata;
    std::vector<ManifestItem> m_manifest;
    std::vector<const ManifestItem*> m_spine;
    std::vector<uint64_t> m_weights; ///< of each chapter
    std::unordered_map<std::string, int> m_chaptersByPath;
    uint64_t m_totalWeight = 0;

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
