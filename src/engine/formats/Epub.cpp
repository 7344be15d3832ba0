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

std::string textOf(const Node* element) {
    return element ? simplified(element->allText()) : "";
}

struct ManifestItem {
    std::string id;
    std::string path;
    std::string mediaType;
    std::string properties;

    bool isPicture() const { return mediaType.starts_with("image/") && mediaType != "image/svg+xml"; }
};

class Epub final : public BookFile {
public:
    explicit Epub(std::unique_ptr<Container> container) : m_container(std::move(container)) {}

    std::optional<OpenError> open() {
        const Node index = parseEntry(*m_container, "META-INF/container.xml");
        const Node* rootFile = index.find("rootfile");
        const std::string path = rootFile ? normalizedPath(rootFile->attribute("full-path")).value_or("") : "";
        const Node package = parseEntry(*m_container, path);
        const Node* spine = package.find("spine");
        if (!spine)
            return OpenError::Damaged;

        readManifest(package, path);
        readSpine(*spine);
        if (m_spine.empty())
            return spine->find("itemref") ? OpenError::Damaged : OpenError::Empty;
        if (hasEncryptedChapters())
            return OpenError::Damaged;

        m_metadata = {textOf(package.find("title")), textOf(package.find("creator")), findCover(package)};
        m_reader.emplace(m_container.get(), textOf(package.find("language")));
        return std::nullopt;
    }

    Metadata metadata() const override { return m_metadata; }
    const Container* container() const override { return m_container.get(); }

    Contents readContents(const std::string&, int) override {
        Contents contents;
        contents.catalog = readCatalog();

        auto entry = contents.catalog.begin();
        for (const ManifestItem* item : m_spine) {
            const int index = static_cast<int>(contents.chapters.size());
            while (entry != contents.catalog.end() && entry->chapter < index)
                ++entry;

            // A file that the catalogue does not name carries on the chapter before it.
            std::string title = index > 0 ? contents.chapters.back().title : "";
            if (entry != contents.catalog.end() && entry->chapter == index)
                title = entry->title;
            const uint64_t size = m_container->sizeOf(item->path).value_or(0);
            contents.chapters.push_back({title, item->path, std::min<uint64_t>(size, Container::kMaxEntrySize)});
        }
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
    void readManifest(const Node& package, const std::string& packagePath) {
        for (const Node* item : package.findAll("item")) {
            if (const std::optional<Uri> uri = Uri::resolve(packagePath, item->attribute("href"))) {
                m_manifest.push_back({std::string(item->attribute("id")), uri->path,
                                      std::string(item->attribute("media-type")),
                                      std::string(item->attribute("properties"))});
            }
        }
    }

    void readSpine(const Node& spine) {
        std::unordered_map<std::string_view, const ManifestItem*> itemsById;
        for (const ManifestItem& item : m_manifest)
            itemsById.emplace(item.id, &item);

        for (const Node* reference : spine.findAll("itemref")) {
            const auto found = itemsById.find(reference->attribute("idref"));
            if (found == itemsById.end() || !m_container->sizeOf(found->second->path))
                continue;
            if (m_chaptersByPath.emplace(found->second->path, static_cast<int>(m_spine.size())).second)
                m_spine.push_back(found->second);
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

    std::string findCover(const Node& package) const {
        std::string_view coverId;
        for (const Node* meta : package.findAll("meta")) {
            if (meta->attribute("name") == "cover")
                coverId = meta->attribute("content");
        }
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

    std::vector<CatalogEntry> readCatalog() const {
        std::vector<CatalogEntry> catalog;
        if (const auto* item = findItem([](const ManifestItem& item) { return hasWord(item.properties, "nav"); })) {
            const Node page = parseEntry(*m_container, item->path);
            const std::vector<const Node*> lists = page.findAll("nav");
            const auto toc = std::find_if(lists.begin(), lists.end(),
                                          [](const Node* nav) { return hasWord(nav->attribute("type"), "toc"); });
            if (!lists.empty())
                addEntries(catalog, toc == lists.end() ? *lists.front() : **toc, item->path, 0);
        }
        const auto* ncx = findItem([](const ManifestItem& item) {
            return item.mediaType == "application/x-dtbncx+xml" || item.path.ends_with(".ncx");
        });
        if (catalog.empty() && ncx)
            addEntries(catalog, parseEntry(*m_container, ncx->path), ncx->path, 0);
        if (catalog.empty())
            return catalogFromPageTitles();

        std::stable_sort(catalog.begin(), catalog.end(),
                         [](const CatalogEntry& a, const CatalogEntry& b) { return a.chapter < b.chapter; });
        return catalog;
    }

    /// Both kinds of catalogue nest their entries alike: <li> with <a>, and <navPoint> with <content>.
    void addEntries(std::vector<CatalogEntry>& catalog, const Node& parent, const std::string& base, int level) const {
        for (const Node& node : parent.children) {
            const bool isListItem = node.name == "li";
            if (!isListItem && node.name != "navpoint") {
                addEntries(catalog, node, base, level);
                continue;
            }
            // An entry that only groups others leads to the first of them.
            const Node* link = node.find(isListItem ? "a" : "content");
            const auto label = std::find_if_not(node.children.begin(), node.children.end(), [](const Node& child) {
                return child.isText() || child.name == "content";
            });
            const auto uri = link ? Uri::resolve(base, link->attribute(isListItem ? "href" : "src")) : std::nullopt;
            const auto chapter = uri ? m_chaptersByPath.find(uri->path) : m_chaptersByPath.end();
            if (chapter != m_chaptersByPath.end() && label != node.children.end()) {
                if (std::string title = textOf(&*label); !title.empty())
                    catalog.push_back({chapter->second, level, std::move(title), *uri});
            }
            addEntries(catalog, node, base, level + 1);
        }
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
    std::unordered_map<std::string, int> m_chaptersByPath;
};

} // namespace

OpenResult openEpub(std::unique_ptr<Container> container) {
    auto epub = std::make_unique<Epub>(std::move(container));
    if (const std::optional<OpenError> error = epub->open())
        return *error;
    return epub;
}

} // namespace eko
