/*
 * Turns the element tree into writer calls by recursion. For a visible element, addElement takes
 * its style from the cascade and goes to addContent, directly if it is inline and otherwise
 * through addBlock, which sets flow, margins and list marker around it and puts the outer flow
 * back at the end. addContent leads one level down through addChildren, or through addTable and
 * addRow. Those two note in m_table which of the document's blocks belong to which cell, so a
 * cell's blocks must be closed before they are counted.
 */
#include "engine/document/DocumentBuilder.h"

#include "engine/util/Strings.h"
#include "engine/util/Unicode.h"
#include "engine/util/Uri.h"

#include <algorithm>

namespace eko {
namespace {

constexpr int kMaxColumns = 64;
constexpr int kMaxItemNumber = 1'000'000;
constexpr float kMaxListIndent = 2;

// Takes the largest value that still fits, again and again: 1994 becomes M, CM, XC, IV. Zero and
// below give an empty string, so markerFor asks only for 1 or more.
std::string romanNumeral(int number) {
    constexpr std::pair<int, std::string_view> kNumerals[] = {
        {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
        {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
    std::string numeral;
    for (const auto& [value, letters] : kNumerals) {
        for (; number >= value; number -= value)
            numeral += letters;
    }
    return numeral;
}

std::u16string markerFor(ListStyle style, int number) {
    using enum ListStyle;
    if (style == None)
        return u"";
    if (style == Disc || style == Circle || style == Square)
        return style == Disc ? u"•" : style == Circle ? u"◦" : u"▪";

    // Digits stand in where letters or numerals run out: in LowerAlpha, 3 gives "c." but 27 gives
    // "27.".
    std::string label = std::to_string(number);
    if ((style == LowerAlpha || style == UpperAlpha) && number >= 1 && number <= 26)
        label = std::string(1, static_cast<char>('A' + number - 1));
    else if ((style == LowerRoman || style == UpperRoman) && number >= 1 && number < 4000)
        label = romanNumeral(number);
    return toUtf16(style == LowerAlpha || style == LowerRoman ? lowerCased(label) : label) + u'.';
}

/// 0 for an element that is no heading.
int headingLevel(const std::string& name) {
    return name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6' ? name[1] - '0' : 0;
}

// The result stays in range whatever the book writes: a colspan of 0 becomes 1, one of 1000
// becomes 64.
int numberIn(const Node& element, std::string_view attribute, int fallback, int lowest, int highest) {
    return std::clamp(toInt(element.attribute(attribute), fallback), lowest, highest);
}

} // namespace

DocumentBuilder::DocumentBuilder(const Container* container, std::string path, Cascade cascade)
    : m_container(container), m_path(std::move(path)), m_cascade(std::move(cascade)) {}

Document DocumentBuilder::build(const Node& root) && {
    addChildren({root}, {});
    // Ends the last block; without it, trailing text would belong to none.
    m_writer.setFlow({});
    return std::move(m_document);
}

void DocumentBuilder::addChildren(const ElementPath& parent, const Style::Inherited& style) {
    int itemNumber = numberIn(parent.element, "start", 1, -kMaxItemNumber, kMaxItemNumber);
    for (const Node& child : parent.element.children) {
        if (child.isText())
            m_writer.addText(toUtf16(child.text), style.text, style.keepsSpaces, style.keepsLineEnds);
        else
            addElement({child, &parent}, style, itemNumber);
    }
}

void DocumentBuilder::addElement(const ElementPath& path, const Style::Inherited& parentStyle, int& itemNumber) {
    const Node& element = path.element;
    Style style = m_cascade.styleOf(path, parentStyle);
    // A hidden element writes nothing, yet its id stays a target and leads to what comes next.
    if (style.display == Display::None)
        return m_writer.addAnchor(std::string(element.attribute("id")));

    style.inherited.text.heading |= headingLevel(element.name) > 0;
    if (element.name == "a" && element.hasAttribute("href"))
        style.inherited.text.link = addLink(element.attribute("href"));

    if (style.display == Display::Inline || element.name == "br")
        return addContent(path, style);
    // itemNumber is kept as the number of the next item, so the current one is one less. With a
    // value of 5 it becomes 6, addBlock gets 5, and a following item without a value gets 6.
    if (style.display == Display::ListItem)
        itemNumber = numberIn(element, "value", itemNumber, -kMaxItemNumber, kMaxItemNumber) + 1;
    addBlock(path, style, itemNumber - 1);
}

void DocumentBuilder::addBlock(const ElementPath& path, const Style& style, int itemNumber) {
    const std::string& name = path.element.name;
    const bool isListItem = style.display == Display::ListItem;
    // A copy, because setFlow below overwrites what flow() refers to.
    const Flow outer = m_writer.flow();

    // Books often set a list's margin where browsers have a padding, and end up with both.
    float inset = style.margin[Left].value_or(0) + style.padding[Left];
    if (name == "ul" || name == "ol")
        inset = std::min(inset, kMaxListIndent);

    Flow flow = outer;
    flow.alignment = style.inherited.alignment;
    flow.indent = style.inherited.indent;
    flow.isProse = name == "p" && m_listDepth == 0 && !m_isInCell;
    flow.left = std::max(0.f, outer.left + inset);
    flow.right = std::max(0.f, outer.right + style.margin[Right].value_or(0) + style.padding[Right]);
    if (style.inherited.text.heading)
        flow.kind = Block::Kind::Heading;
    else if (name == "pre")
        flow.kind = Block::Kind::Preformatted;

    m_writer.setFlow(flow);
    m_writer.addMargin(style.margin[Top]);
    m_writer.addPadding(style.padding[Top]);
    if (style.breaksPageBefore)
        m_writer.breakPage();
    if (isListItem)
        m_writer.setMarker(markerFor(style.inherited.listStyle, itemNumber));
    // A heading inside a heading gets no entry of its own. The call comes after setFlow, because
    // ending the previous block adds a line feed and so moves the offset that the anchor takes.
    if (const int level = headingLevel(name); level > 0 && outer.kind != Block::Kind::Heading)
        addHeading(path.element, level);

    m_listDepth += isListItem;
    addContent(path, style);
    m_listDepth -= isListItem;

    m_writer.setFlow(outer);
    // These gather for the block that follows, where the margin collapses with that block's own
    // top margin but the paddings add up.
    m_writer.addMargin(style.margin[Bottom]);
    m_writer.addPadding(style.padding[Bottom]);
    if (style.breaksPageAfter)
        m_writer.breakPage();
    // An item that wrote no block would otherwise leave its marker to the next paragraph.
    if (isListItem)
        m_writer.setMarker(u"");
}

void DocumentBuilder::addContent(const ElementPath& path, const Style& style) {
    const Node& element = path.element;
    m_writer.addAnchor(std::string(element.attribute("id")));
    if (element.name == "a")
        m_writer.addAnchor(std::string(element.attribute("name")));

    if (element.name == "br")
        m_writer.breakLine();
    else if (element.name == "hr")
        m_writer.addRule();
    else if (element.name == "img" || element.name == "image")
        addPicture(path, style);

    // A table inside another is read as plain blocks, since m_table holds one at a time. So is a
    // row outside a table or inside a cell.
    if (style.display == Display::Table && !m_table)
        addTable(path, style);
    else if (style.display == Display::TableRow && m_table && !m_isInCell)
        addRow(path, style);
    else
        addChildren(path, style.inherited);
}

// The rows add themselves to m_table while the children are read. If the table is not kept in the
// end, its blocks are still in the document and read in order.
void DocumentBuilder::addTable(const ElementPath& path, const Style& style) {
    m_table.emplace();
    m_table->table.left = m_writer.flow().left;
    m_table->table.right = m_writer.flow().right;
    m_table->rowsTaken.resize(kMaxColumns);
    addChildren(path, style.inherited);

    // A single column only frames its content, and too many could never be told apart.
    if (Table& table = m_table->table; table.columnCount > 1 && table.columnCount <= kMaxColumns)
        m_document.tables.push_back(std::move(table));
    m_table.reset();
}

void DocumentBuilder::addRow(const ElementPath& path, const Style& style) {
    const Flow rowFlow = m_writer.flow();
    std::vector<int>& rowsTaken = m_table->rowsTaken;
    TableRow row;
    row.firstBlock = m_document.blocks.size();
    int column = 0;
    int itemNumber = 1;

    m_isInCell = true;
    for (const Node& child : path.element.children) {
        if (child.isText() && trimmed(child.text).empty())
            continue;
        while (column < kMaxColumns && rowsTaken[column] > 0)
            ++column;

        TableCell cell{m_document.blocks.size(), 0, column, numberIn(child, "colspan", 1, 1, kMaxColumns)};
        if (child.isText())
            m_writer.addText(toUtf16(child.text), style.inherited.text, false, false);
        else
            addElement({child, &path}, style.inherited, itemNumber);
        // Ends the cell's last block, so that it counts in endBlock and the next cell's text
        // starts a new one.
        m_writer.setFlow(rowFlow);
        cell.endBlock = m_document.blocks.size();
        row.cells.push_back(cell);

        // Columns past kMaxColumns are counted, so that addTable can tell that the table is too
        // wide, but not stored, as rowsTaken ends there.
        for (; column < cell.column + cell.columnSpan; ++column) {
            if (column < kMaxColumns)
                rowsTaken[column] = numberIn(child, "rowspan", 1, 1, kMaxItemNumber);
        }
    }
    m_isInCell = false;

    // One row is done: a rowspan of 3 is 2 after this row, 1 after the next and 0 after the third,
    // which frees the column for the fourth. The count goes down even when the row wrote no blocks
    // and is left out.
    for (int& rows : rowsTaken)
        rows = std::max(0, rows - 1);
    row.endBlock = m_document.blocks.size();
    if (row.endBlock > row.firstBlock) {
        m_table->table.columnCount = std::max(m_table->table.columnCount, column);
        m_table->table.rows.push_back(std::move(row));
    }
}

void DocumentBuilder::addPicture(const ElementPath& path, const Style& style) {
    const Node& element = path.element;
    const bool isInSvg = element.hasAttribute("href");
    const std::optional<Uri> source = Uri::resolve(m_path, element.attribute(isInSvg ? "href" : "src"));
    const std::optional<ImageSize> size = source ? sizeOfPicture(source->path) : std::nullopt;

    Picture picture;
    picture.altText = simplified(element.attribute("alt"));
    // A picture that cannot be shown is replaced by its description; with neither, one of width 0
    // is written.
    if (!size && !picture.altText.empty())
        return m_writer.addText(toUtf16(picture.altText), style.inherited.text, false, false);

    if (size) {
        picture.path = source->path;
        picture.width = size->width;
        picture.height = size->height;

        // The size of an SVG image is in the drawing's own units; the drawing itself takes all the room there is.
        picture.wantedWidth = isInSvg ? Length{1, true} : style.width;
        picture.wantedHeight = isInSvg ? std::nullopt : style.height;
        picture.maxWidth = style.maxWidth;
    }
    m_writer.addPicture(std::move(picture), style.inherited.text);
}

std::optional<ImageSize> DocumentBuilder::sizeOfPicture(const std::string& path) {
    // The entry is made first and stays empty if no size is found, so a picture that failed is not
    // read again.
    const auto [entry, isNew] = m_pictureSizes.try_emplace(path);
    if (!isNew || !m_container || m_container->sizeOf(path).value_or(0) > Container::kMaxEntrySize)
        return entry->second;

    // The size is nearly always among the first bytes; a camera can put a thumbnail and a colour profile before it.
    for (const size_t length : {4 << 10, 1 << 20}) {
        // The longer read of 1 MiB happens only when the first 4 KiB gave no size.
        if (!entry->second)
            entry->second = imageSize(m_container->readStart(path, length).value_or(""));
    }
    return entry->second;
}

void DocumentBuilder::addHeading(const Node& element, int level) {
    std::string title = simplified(element.allText());
    if (title.empty())
        return;

    // The space keeps it apart from the book's own ids, which cannot hold one.
    const std::string anchor = "heading " + std::to_string(m_document.headings.size());
    // The number is the heading's index in the list, so two headings with the same title still get
    // different anchors.
    m_writer.addAnchor(anchor);
    m_document.headings.push_back({std::move(title), anchor, level});
}

int DocumentBuilder::addLink(std::string_view reference) {
    const std::optional<Uri> target = Uri::resolve(m_path, reference);
    // A reference that cannot be resolved is kept as the book wrote it. The index returned goes
    // into the text style.
    m_document.links.push_back(target ? target->toString() : std::string(reference));
    return static_cast<int>(m_document.links.size()) - 1;
}

} // namespace eko
