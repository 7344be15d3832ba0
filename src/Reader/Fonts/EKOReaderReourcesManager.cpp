#include "Reader/Fonts/EKOReaderReourcesManager.h"

#include "Content/Download/PLVDownloadManager.h"
#include "Platform/System/InstalledFonts.h"
#include "Platform/System/Log.h"
#include "Platform/System/PropertyList.h"
#include "Platform/System/Resources.h"
#include "Platform/System/UserDefaults.h"
#include "Reader/Fonts/PLVFontsRequest.h"

#include <QDir>
#include <QJsonArray>
#include <QRawFont>

namespace pelio {
namespace {

constexpr auto kChosenFontKey = "ReaderUserFontName";
constexpr auto kInstalledDefaultFont = "NotoSansCJK-Regular.ttc";
constexpr int kMostDownloadsAtOnce = 100;

QString fontListPath() {
    return EKOFontItem::fontDirectory() + "/localFontList.plist";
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
    m_fonts.append({.fontFileName = EKOFontItem::kBuiltInFileName, .fontName = localized("StringReadPageFontFZLTH")});

    QDir().mkpath(EKOFontItem::fontDirectory());
    installBuiltInFont();
    if (!QFile::exists(fontListPath()))
        PropertyList::write(fontListPath(), QVariantList());
    setFontList(PropertyList::read(fontListPath()).toList());

    kDownloadTasksFinished.observe(this, [this](const QString& taskID) { respondsToFontDownloadFinished(taskID); });
}

QString EKOReaderReourcesManager::resolveBuiltInFont(const QString& shippedPath) {
    if (QFile::exists(shippedPath))
        return shippedPath;

    static const QString installed = installedFontFile(kInstalledDefaultFont);
    if (installed.isEmpty())
        Log::error("Reader", QString("The font %1 is not installed").arg(kInstalledDefaultFont));
    return installed;
}

// A link instead of a copy: the file is large and never changes.
void EKOReaderReourcesManager::installBuiltInFont() const {
    if (defaultFont().isOffline())
        return;
    const QString path = defaultFont().fontFilePath();
    QFile::remove(path);
    QFile::link(resolveBuiltInFont(resourcePath("font/fzlth.ttf")), path);
}

QVariantList EKOReaderReourcesManager::setFontList(const QVariantList& entries) {
    m_fonts.resize(1);
    QVariantList usable;
    for (const QVariant& entry : entries) {
        if (const auto font = EKOFontItem::parseFontsList(entry.toMap())) {
            m_fonts.append(*font);
            usable.append(withoutNulls(entry.toMap()));
        }
    }
    return usable;
}

void EKOReaderReourcesManager::updateFontListWithCompletionBlock(const QObject* owner,
                                                                 std::function<void(bool)> completion) {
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
        m_downloadManager->setShouldShowProgressTip(false);
        m_downloadManager->setMaxConcurrent(kMostDownloadsAtOnce);
    }
    return *m_downloadManager;
}

bool EKOReaderReourcesManager::startDownloadFont(const EKOFontItem& font) {
    return fontDownloadManager().addTaskWithURL(font.fontURL, font.fontFileName, PLVDownloadBusinessType::Unspecified);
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
    finish(font.isOffline() || (loadsAsFont(downloaded) && moveFileReplacing(downloaded, font.fontFilePath())));
}

} // namespace pelio
