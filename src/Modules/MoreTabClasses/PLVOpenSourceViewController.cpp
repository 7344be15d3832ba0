/*
 * Lists the entries of a property list in a grouped table, one section per entry with the name as
 * its header and the text as its single row. The file is read twice: PropertyList confirms that
 * the top level is a dictionary, then an XML pass collects the entries in file order. viewDidLoad
 * fills m_licences before it sets the table's source, because the counts, headers, heights and
 * cells are all taken from that list.
 */
#include "Modules/MoreTabClasses/PLVOpenSourceViewController.h"

#include "Platform/System/PropertyList.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/StyledText.h"
#include "Shared/Theme/PLVGlobalParameterDefine.h"
#include "Shared/Views/PLVCustomNavbarView.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace pelio {
namespace {

constexpr double kSectionHeaderHeight = 50;
constexpr double kSectionFooterHeight = 6;
constexpr double kTextMargin = 15;
constexpr double kRowPadding = 10;
const QColor kDarkGrey{0x55, 0x55, 0x55};
const QColor kGrey{0x88, 0x88, 0x88};
const QColor kLightGrey{0x99, 0x99, 0x99};

QString licenceFile() {
    return resourcePath("mine/opensourcelisence.plist");
}

QFont licenceFont() {
    return systemFont(12);
}

double licenceTextWidth() {
    return screenWidth() - 2 * kTextMargin;
}

// The top dictionary's entries as the file lists them; a loaded dictionary would sort them.
QList<PLVOpenSourceViewController::Licence> orderedEntries(const QByteArray& data) {
    QList<PLVOpenSourceViewController::Licence> entries;
    QXmlStreamReader xml(data);
    // Each turn steps into the element just found, so with a dict inside a plist element the
    // reader stops inside the dict and the next loop sees its direct children.
    while (xml.readNextStartElement() && xml.name() != QLatin1String("dict")) {
    }
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("key")) {
            xml.skipCurrentElement();
            continue;
        }
        const QString name = xml.readElementText();
        // A last key with no value after it ends the loop and adds no entry.
        if (!xml.readNextStartElement())
            break;
        const bool isText = xml.name() == QLatin1String("string");
        const QString text = isText ? xml.readElementText() : QString();
        // Either way the reader must end up behind the value, or the next turn would not start at
        // a key. A value that is not a string keeps its name and gets an empty text.
        if (!isText)
            xml.skipCurrentElement();
        entries.append({name, text});
    }
    return entries;
}

// One licence's text, in a row that the table hands out again as the rows scroll.
class LicenceCell : public TableViewCell {
public:
    LicenceCell() : m_text(contentView()->add<Label>(QRectF(), QString(), licenceFont(), kLightGrey)) {
        setBackgroundColor(Qt::transparent);
        setSelectionColor(Qt::transparent);
        m_text->setNumberOfLines(0);
        m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }

    void show(const QString& text, double rowHeight) {
        // The row height includes the padding twice: a row of 120 gives a text of 100 that starts
        // at 10.
        m_text->setFrame(QRectF(kTextMargin, kRowPadding, licenceTextWidth(), rowHeight - 2 * kRowPadding));
        m_text->setText(text);
    }

private:
    Label* m_text;
};

} // namespace

std::optional<QList<PLVOpenSourceViewController::Licence>>
PLVOpenSourceViewController::readLicences(const QString& path) {
    // A missing file or another top-level type gives nullopt, while an empty dictionary gives an
    // empty list.
    if (!QFileInfo(path).isFile() || PropertyList::read(path).typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return orderedEntries(file.readAll());
}

PLVOpenSourceViewController::~PLVOpenSourceViewController() {
    // The table must not call back into a source that is being destroyed. The pointer is null if
    // the licences could not be read.
    if (m_tableView)
        m_tableView->setSource(nullptr);
}

void PLVOpenSourceViewController::viewDidLoad() {
    PLVUIViewController::viewDidLoad();
    view()->add<PLVCustomNavbarView>(localized("StringAboutOpenSource"), PLVCustomNavbarItem::back([this] { back(); }));

    const std::optional<QList<Licence>> licences = readLicences(licenceFile());
    // Without licences the page keeps only its navigation bar.
    if (!licences)
        return;
    m_licences = *licences;

    m_tableView = view()->add<TableView>(
        QRectF(0, kNavigationBarHeight, screenWidth(), screenHeight() - kNavigationBarHeight), TableStyle::Grouped);
    m_tableView->setName("licences.table");
    m_tableView->setSeparatorColor(Qt::transparent);
    m_tableView->setSectionHeaderHeight(kSectionHeaderHeight);
    m_tableView->setSectionFooterHeight(kSectionFooterHeight);
    m_tableView->setAllowsSelection(false);
    m_tableView->setTableHeaderView(makeTableHeader());
    m_tableView->setSource(this);
}

View* PLVOpenSourceViewController::makeTableHeader() const {
    const double width = screenWidth();
    auto* header = new View(QRectF(0, 0, width, 150));
    header->setBackgroundColor(Qt::white);
    header->add<Label>(QRectF(20, 0, width - 40, 50), localized("StringAboutOpenSourceTitle"), appFont(20), kDarkGrey);
    auto* detail = header->add<Label>(QRectF(20, 50, width - 40, 100), localized("StringAboutOpenSourceDetail"),
                                      appFont(16), kGrey);
    detail->setNumberOfLines(0);
    detail->sizeToFit();
    // The 150 above is provisional: a fitted detail text of 40 starts at 50 and makes the header
    // 90 high.
    header->setHeight(detail->bottom());
    return header;
}

View* PLVOpenSourceViewController::headerView(TableView& table, int section) {
    auto* label = new Label(QRectF(0, 0, table.width(), kSectionHeaderHeight), "    " + m_licences.value(section).first,
                            appFont(15), kDarkGrey);
    label->setName("licences.section");
    return label;
}

std::optional<double> PLVOpenSourceViewController::rowHeight(TableView&, IndexPath path) {
    const QString text = m_licences.value(path.section).second;
    // Must measure with the font and width that LicenceCell draws with. Rounding up keeps the last
    // line whole: 100.2 becomes 101, and 121 with the padding.
    return std::ceil(textSize(text, licenceFont(), licenceTextWidth()).height()) + 2 * kRowPadding;
}

TableViewCell* PLVOpenSourceViewController::cellForRow(TableView& table, IndexPath path) {
    auto* cell = table.dequeueAs<LicenceCell>(QStringLiteral("opensourcecell"));
    cell->show(m_licences.value(path.section).second, rowHeight(table, path).value_or(0));
    return cell;
}

} // namespace pelio
