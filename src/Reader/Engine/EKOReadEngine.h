#pragma once

#include "Platform/System/Result.h"
#include "Reader/Engine/EKOPaginageParams.h"

#include <QRgb>

#include <memory>

namespace pelio {

class EKOBook;

// Owns the engine's process-wide state and makes books. Integer results are 0 or one of the engine's negative codes.
// Colours show at the next render; everything else at a chapter's next pagination.
class EKOReadEngine {
public:
    // The error code of a book file that holds nothing to read.
    static constexpr int kErrorNoContent = -7;

    static EKOReadEngine& sharedInstance();
    static QString getVersion();

    // The first call starts the engine and fixes the page size; later ones change only the style and forced fonts.
    int setPaginageParams(const EKOPaginageParams& params);
    int setZoom(float zoom, float fontZoom);

    // The family under which the engine knows the font file; empty when it cannot use the file.
    QString addFont(const QString& path);
    // Draws all text in this family. An empty one gives books their own fonts back.
    bool setReplaceFont(const QString& family);

    int setDefaultColor(QRgb text, QRgb background);
    void enableOrDisableSentenceMode(bool enabled);

    Result<std::shared_ptr<EKOBook>> openBookByFilePath(const QString& path, const QString& title);
    // A book without a file, whose chapters are fed as text. Null when it cannot be made.
    std::shared_ptr<EKOBook> openOnlineBook(int maxChapterCount);

    // Forgets the engine's fonts and settings. The engine counts as started still, so a later configuration does not
    // start it again: nothing is meant to use it afterwards.
    void destroyEngine();

    // The page size in pixels that the engine was started with; empty before.
    QSize screenSize() const { return m_screenSize; }
    // Kept for whoever set it; the engine's calls take the directory from the parameters.
    QString configDir() const { return m_configDir; }
    void setConfigDir(const QString& directory) { m_configDir = directory; }

private:
    EKOReadEngine() = default;
    ~EKOReadEngine();

    void setHeaderColor(QRgb color);

    bool m_started = false;
    QSize m_screenSize;
    QString m_configDir;
};

} // namespace pelio
