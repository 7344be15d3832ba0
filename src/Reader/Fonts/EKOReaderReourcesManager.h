#pragma once

#include "Content/Download/PLVDownloadItem.h"
#include "Reader/Fonts/EKOFontItem.h"

#include <QObject>

#include <functional>

namespace pelio {

class PLVDownloadManager;

// The fonts that the reader offers: their list, their files, their downloads and the user's choice. Main thread only.
class EKOReaderReourcesManager : public QObject {
public:
    static EKOReaderReourcesManager& sharedInstance();

    // The shipped file when there is one, else the installed font that stands for it.
    static QString resolveBuiltInFont(const QString& shippedPath);

    const EKOFontItem& defaultFont() const { return m_fonts.first(); }
    // The built-in font comes first.
    QList<EKOFontItem> fontList() const { return m_fonts; }
    // The completion gets true when the server's list has replaced the one held.
    void updateFontListWithCompletionBlock(const QObject* owner, std::function<void(bool)> completion);

    // The built-in font unless the chosen one is listed and on the device.
    EKOFontItem currentFont() const;
    // Ignored for a font that is not on the device.
    void changeCurrentFont(const EKOFontItem& font);

    // A download that turns out not to be a font fails and is forgotten, so that it can be started again.
    bool startDownloadFont(const EKOFontItem& font);
    void resumeDownloadFont(const EKOFontItem& font);
    void stopDownloadFont(const EKOFontItem& font);
    // Null when the font has no download.
    DownloadItemPtr fontDownloadItem(const QString& fontFileName);

private:
    EKOReaderReourcesManager();

    void installBuiltInFont() const;
    // Gives the entries that were usable.
    QVariantList setFontList(const QVariantList& entries);
    PLVDownloadManager& fontDownloadManager();
    void respondsToFontDownloadFinished(const QString& taskID);

    QList<EKOFontItem> m_fonts;
    PLVDownloadManager* m_downloadManager = nullptr;
};

} // namespace pelio
