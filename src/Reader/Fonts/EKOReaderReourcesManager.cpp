/*
 * Keeps the reader's fonts on disk and in one list whose first entry is the built-in font. The
 * first use of the shared instance fills the font folder, reads the saved list and starts
 * listening for finished downloads. A list fetched from the server replaces the entries after the
 * first and is saved for the next start. A download's task ID is the font's file name, so a
 * finished task leads straight to the path its file is moved to.
 */
#include "Reader/Fonts/EKOReaderReourcesManager.h"

#include "Content/Download/PLVDownloadManager.h"
#include "Platform/System/Files.h"
#include "Platform/System/InstalledFonts.h"
#include "Platform/System/Log.h"
#include "Platform/System/PropertyList.h"
#include "Platform/System/Resources.h"
#include "Platform/System/UserDefaults.h"
#include "Reader/Fonts/PLVFontsRequest.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QRawFont>

namespace pelio {
namespace {

constexpr auto kChosenFontKey = "ReaderUserFontName";
constexpr auto kInstalledDefaultFont = "NotoSansCJK-Regular.ttc";
constexpr int kMostDownloadsAtOnce = 100;
// 1 << 20 is 1,048,576 bytes. A file of exactly that size is still copied; one byte more makes it
// a link.
constexpr qint64 kLargestCopiedBytes = 1 << 20;

constexpr auto kShippedFontFolder = "font";
constexpr auto kFontListFile = "localFontList.plist";

QString fontListPath() {
    return EKOFontItem::fontDirectory() + '/' + kFontListFile;
}

// A font is linked to the file it stands for: it is large and never changes. The small files are copied, so that each
// can be replaced on its own.
void installFile(const QString& from, const QString& to) {
    const QFileInfo source(from);
    // This also turns away an empty path, which is what the built-in font resolves to when neither
    // source has it.
    if (!source.isFile())
        return;
    if (source.size() > kLargestCopiedBytes)
        QFile::link(source.canonicalFilePath(), to);
    else
        copyFileReplacing(from, to);
}

void installFolder(const QString& from, const QString& to) {
    if (!QDir().mkpath(to))
        return;
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files))
        installFile(entry.filePath(), to + '/' + entry.fileName());
}

bool loadsAsFont(const QString& path) {
    constexpr double kAnySize = 12;
    return QRawFont(path, kAnySize).isValid();
}

// Property lists have no null, and one would keep the whole list from being saved.
QVariantMap withoutNulls(QVariantMap entry) {
    entry.removeIf([](QVariantMap::iterator field) { return field.value().isNull(); });
    return entry;
}

} // namespace

EKOReaderReourcesManager& EKOReaderReourcesManager::sharedInstance() {
    static auto* const manager = new EKOReaderReourcesManager;
    return *manager;
}

EKOReaderReourcesManager::EKOReaderReourcesManager() {
    // This has to come first: defaultFont() reads the first entry, and installBuiltInFont() below
    // depends on it.
    m_fonts.append({.fontFileName = EKOFontItem::kBuiltInFileName, .fontName = localized("StringReadPageFontFZLTH")});

    const QString shipped = resourcePath(kShippedFontFolder);
    // An existing folder is not filled again, so fonts already downloaded stay as they are. The
    // steps after the copy mend a folder that lacks the built-in font or the list.
    if (!QFileInfo(EKOFontItem::fontDirectory()).isDir())
        installFolder(shipped, EKOFontItem::fontDirectory());
    QDir().mkpath(EKOFontItem::fontDirectory());
    installBuiltInFont();
    if (!QFile::exists(fontListPath()))
        installFile(shipped + "/" + kFontListFile, fontListPath());
    setFontList(PropertyList::read(fontListPath()).toList());

    kDownloadTasksFinished.observe(this, [this](const QString& taskID) { respondsToFontDownloadFinished(taskID); });
}

QString EKOReaderReourcesManager::resolveBuiltInFont(const QString& shippedPath) {
    if (QFile::exists(shippedPath))
        return shippedPath;

    // Looked up once per run, and an empty answer is kept too: a font installed later is found
    // after a restart.
    static const QString installed = installedFontFile(kInstalledDefaultFont);
    if (installed.isEmpty())
        Log::error("Reader", QString("The font %1 is not installed").arg(kInstalledDefaultFont));
    return installed;
}

void EKOReaderReourcesManager::installBuiltInFont() const {
    if (defaultFont().isOffline())
        return;
    const QString path = defaultFont().fontFilePath();
    // QFile::link does not overwrite, so a leftover link must go before a new one can be made.
    QFile::remove(path); // a link whose font has gone
    installFile(resolveBuiltInFont(resourcePath(kShippedFontFolder + QString("/fzlth.ttf"))), path);
}

QVariantList EKOReaderReourcesManager::setFontList(const QVariantList& entries) {
    m_fonts.resize(1);
    QVariantList usable;
    for (const QVariant& entry : entries) {
        if (const auto font = EKOFontItem::parseFontsList(entry.toMap())) {
            m_fonts.append(*font);
            // Parsing sees the entry as it came; the copy to be saved has lost its nulls. If one
            // of three entries fails to parse, m_fonts ends with three fonts and two entries are
            // returned.
            usable.append(withoutNulls(entry.toMap()));
        }
    }
    return usable;
}

void EKOReaderReourcesManager::updateFontListWithCompletionBlock(const QObject* owner,
                                                                 std::function<void(bool)> completion) {
    // The list is taken and saved even if the owner has gone; the guarded pointer holds back just
    // the completion. A null owner therefore gets no completion. A failed or empty reply leaves
    // the present list and its file alone.
    const auto takeList = [this, owner = QPointer(owner), completion](const Result<QJsonObject>& reply) {
        const QVariantList entries = reply ? reply->value("data").toArray().toVariantList() : QVariantList();
        if (!entries.isEmpty())
            PropertyList::write(fontListPath(), setFontList(entries));
        if (owner)
            complete(completion, !entries.isEmpty());
    };
    std::make_shared<PLVFontsRequest>()->start(this, takeList);
}

EKOFontItem EKOReaderReourcesManager::currentFont() const {
    const QString chosen = UserDefaults::value(kChosenFontKey).toString();
    for (const EKOFontItem& font : m_fonts) {
        // The stored name stays when its font is missing, so the choice takes effect again once
        // the file is back.
        if (font.fontFileName == chosen && font.isOffline())
            return font;
    }
    return defaultFont();
}

void EKOReaderReourcesManager::changeCurrentFont(const EKOFontItem& font) {
    if (font.isOffline())
        UserDefaults::setValue(kChosenFontKey, font.fontFileName);
}

PLVDownloadManager& EKOReaderReourcesManager::fontDownloadManager() {
    if (!m_downloadManager) {
        m_downloadManager = new PLVDownloadManager("vadavizudid_fonts_download", false);
        m_downloadManager->setParent(this);
        m_downloadManager->setShouldSerializeTasks(false);
        m_downloadManager->setShouldShowProgressTip(false);
        m_downloadManager->setShouldShowNetWorkUnReachTip(false);
        m_downloadManager->setMaxConcurrent(kMostDownloadsAtOnce);
    }
    return *m_downloadManager;
}

bool EKOReaderReourcesManager::startDownloadFont(const EKOFontItem& font) {
    return fontDownloadManager().addTaskWithURL(EKOFontItem::onFontsServer(font.fontURL), font.fontFileName,
                                                PLVDownloadBusinessType::Unspecified);
}

void EKOReaderReourcesManager::resumeDownloadFont(const EKOFontItem& font) {
    fontDownloadManager().resumeDownloadItem(font.fontFileName);
}

void EKOReaderReourcesManager::stopDownloadFont(const EKOFontItem& font) {
    fontDownloadManager().removeDownloadItem(font.fontFileName);
}

DownloadItemPtr EKOReaderReourcesManager::fontDownloadItem(const QString& fontFileName) {
    return fontDownloadManager().downloadItemByID(fontFileName);
}

void EKOReaderReourcesManager::respondsToFontDownloadFinished(const QString& taskID) {
    const auto finish = m_downloadManager ? m_downloadManager->deferFinish(taskID) : nullptr;
    if (!finish)
        return;

    const QString downloaded = fontDownloadItem(taskID)->playurl;
    const EKOFontItem font{.fontFileName = taskID};
    // The order matters: a font already on the device succeeds without its file being touched, and
    // a download must load as a font before it may replace what is at the font's path. A failed
    // check or move reports false.
    finish(font.isOffline() || (loadsAsFont(downloaded) && moveFileReplacing(downloaded, font.fontFilePath())));
}

} // namespace pelio
