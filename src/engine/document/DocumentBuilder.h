#pragma once

#include "engine/containers/Container.h"
#include "engine/document/BlockWriter.h"
#include "engine/pictures/Image.h"
#include "engine/style/Cascade.h"

namespace eko {

/// Walks the styled elements of one page of HTML and writes them down as a document.
class DocumentBuilder {
public:
    /// `path` is the page's own entry, against which its references are resolved. The container may be null.
    DocumentBuilder(const Container* container, std::string path, Cascade cascade);

    Document build(const Node& root) &&;

private:
    /// A table that is being read.
    struct OpenTable {
        Table table;
        std::vector<int> rowsTaken; ///< for each column, by a cell that reaches down from above
    };

    void addChildren(const ElementPath& parent, const Style::Inherited& style);
    void addElement(const ElementPath& path, const Style::Inherited& parentStyle, int& itemNumber);
    void addBlock(const ElementPath& path, const Style& style, int itemNumber);
    void addContent(const ElementPath& path, const Style& style);
    void addTable(const ElementPath& path, const Style& style);
    void addRow(const ElementPath& path, const Style& style);
    void addPicture(const ElementPath& path, const Style& style);
    void addHeading(const Node& element, int level);
    int addLink(std::string_view reference);
    std::optional<ImageSize> sizeOfPicture(const std::string& path);

    const Container* m_container;
    std::string m_path;
    Cascade m_cascade;
    Document m_document;
    BlockWriter m_writer{m_document};
    std::unordered_map<std::string, std::optional<ImageSize>> m_pictureSizes;
    std::optional<OpenTable> m_table;
    bool m_isInCell = false;
    int m_listDepth = 0;
};

} // namespace eko
